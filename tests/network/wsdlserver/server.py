#!/usr/bin/env python3
"""A strict loopback insurance-status service for the network tests.

It publishes the same service under many service descriptions, each the kind
a common web-service stack writes (wrapped and bare document/literal, rpc
literal and encoded, imports of schemas and descriptions, header parts ...),
and a few hostile answers. Every description lives under its own first path
segment: http://127.0.0.1:PORT/<variant>/zudak/TAJInfoSoapHttpPort?WSDL.
Every file under /endless/ and /endless-chunked/ is an answer without end,
for the live update's transfers.

    python3 server.py --tls-key key.pem --tls-cert cert.pem

Listens on 127.0.0.1 (http and https, ports chosen by the system), prints
"LISTENING <http port> <https port>", then one JSON line per request:
{"variant", "method", "path", "operation", "problems": [...], "cookie": the
length of its Cookie header}, and one
{"variant", "method": "STREAM", "sent"} when an endless answer was cut
off. Each SOAP request is checked against what its variant's binding makes of it: the
SOAPAction, the WS-Security header, the name and namespace of every body
element, for rpc/encoded the encoding style and xsi:type of every value. A
request that does not match gets a SOAP fault; getTajInfo with the test's
TAJ is answered with a record whose transaction code is "TR-<variant>".
The server ends when its standard input closes.
"""

import gzip
import http.server
import json
import os
import ssl
import sys
import threading
import zlib
import xml.etree.ElementTree as ET

SOAP_ENV = 'http://schemas.xmlsoap.org/soap/envelope/'
SOAP_ENC = 'http://schemas.xmlsoap.org/soap/encoding/'
XSI = 'http://www.w3.org/2001/XMLSchema-instance'
WSSE = 'http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd'
TNS = 'http://zudak/TAJInfo.wsdl'
TYPES = 'http://zudak/TAJInfo.wsdl/types/'
PARAMS = 'http://zudak/TAJInfo.wsdl/params/'
OTHER = 'http://zudak/TAJInfo.wsdl/other/'
RPC = 'urn:zudak:TAJInfo'

INPUTS = ['ruser', 'mode', 'taj', 'szVezetek', 'szUtonev1', 'szUtonev2', 'szHely', 'szEv', 'szHo', 'szNap',
          'neme', 'aVezetek', 'aUtonev1', 'aUtonev2', 'date']
RECORD = ['user', 'tranKod', 'hibaSzoveg', 'vizitdijKot', 'hibakod', 'jogviszony']
TAJ = '222222220'
USER = 'dr.teszt'

ACTION_LOGIN = '"http://zudak/TAJInfo.wsdl/Login"'
ACTION_GET = '"http://zudak/TAJInfo.wsdl/getTajInfo"'


def record_values(variant):
    return {'user': 'kz', 'tranKod': 'TR-' + variant, 'hibaSzoveg': 'Nincs érvényes jogviszony',
            'vizitdijKot': 'I', 'hibakod': '12', 'jogviszony': 'N'}


# ---------------------------------------------------------------- descriptions

def elements(names, form=None, type_='xsd:string', forms=None):
    out = ''
    for n in names:
        f = (forms or {}).get(n, form)
        out += '<xsd:element name="%s" type="%s"%s/>' % (n, type_, ' form="%s"' % f if f else '')
    return out


def record_type(extra=''):
    return ('<xsd:complexType name="TAJInfoReturn"><xsd:sequence>%s</xsd:sequence></xsd:complexType>'
            % elements(RECORD)) + extra


def wrapped_schema(tns=TYPES, efd='qualified', forms=None, inputs=INPUTS, result_type='t:TAJInfoReturn',
                   login_reply='<xsd:element name="result" type="xsd:string"/>'):
    return ('<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:t="%s" targetNamespace="%s"%s>'
            % (tns, tns, ' elementFormDefault="%s"' % efd if efd else '')
            + record_type()
            + '<xsd:element name="LoginElement"><xsd:complexType><xsd:sequence/></xsd:complexType></xsd:element>'
            + '<xsd:element name="LoginResponseElement"><xsd:complexType><xsd:sequence>%s'
              '</xsd:sequence></xsd:complexType></xsd:element>' % login_reply
            + '<xsd:element name="getTajInfoElement"><xsd:complexType><xsd:sequence>%s'
              '</xsd:sequence></xsd:complexType></xsd:element>' % elements(inputs, forms=forms)
            + '<xsd:element name="getTajInfoResponseElement"><xsd:complexType><xsd:sequence>'
              '<xsd:element name="result" type="%s" nillable="true"/></xsd:sequence></xsd:complexType>'
              '</xsd:element>' % result_type
            + '</xsd:schema>')


def message(name, *parts):
    return '<message name="%s">%s</message>' % (name, ''.join(
        '<part name="%s" %s="%s"/>' % p for p in parts))


def wrapped_messages(prefix='t'):
    return (message('LoginIn', ('parameters', 'element', prefix + ':LoginElement'))
            + message('LoginOut', ('parameters', 'element', prefix + ':LoginResponseElement'))
            + message('GetIn', ('parameters', 'element', prefix + ':getTajInfoElement'))
            + message('GetOut', ('parameters', 'element', prefix + ':getTajInfoResponseElement')))


def port_type(extra=''):
    return ('<portType name="TAJInfo">'
            '<operation name="Login"><input message="tns:LoginIn"/><output message="tns:LoginOut"/></operation>'
            '<operation name="getTajInfo"><input message="tns:GetIn"/><output message="tns:GetOut"/></operation>'
            + extra + '</portType>')


def binding_operation(name, action, body='<soap:body use="literal"/>', input_extra=''):
    return ('<operation name="%s"><soap:operation soapAction="%s"/><input>%s%s</input><output>%s</output>'
            '</operation>' % (name, action, input_extra, body, body))


def binding(style='document', ops=None):
    ops = ops if ops is not None else (binding_operation('Login', ACTION_LOGIN.strip('"'))
                                       + binding_operation('getTajInfo', ACTION_GET.strip('"')))
    return ('<binding name="TAJInfoSoapHttp" type="tns:TAJInfo">'
            '<soap:binding style="%s" transport="http://schemas.xmlsoap.org/soap/http"/>%s</binding>'
            % (style, ops))


def service(address='{BASE}/svc'):
    return ('<service name="TAJInfo"><port name="TAJInfoSoapHttpPort" binding="tns:TAJInfoSoapHttp">'
            '<soap:address location="%s"/></port></service>' % address)


def definitions(body, extra_ns=''):
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<definitions name="TAJInfo" targetNamespace="%s" xmlns="http://schemas.xmlsoap.org/wsdl/" '
            'xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
            'xmlns:tns="%s" xmlns:t="%s" xmlns:p="%s" xmlns:o="%s"%s>%s</definitions>'
            % (TNS, TNS, TYPES, PARAMS, OTHER, extra_ns, body))


def types(*schemas):
    return '<types>%s</types>' % ''.join(schemas)


def wrapped_wsdl(schema=None, messages=None, pt=None, bind=None, svc=None):
    return definitions(types(schema or wrapped_schema()) + (messages or wrapped_messages()) + (pt or port_type())
                       + (bind or binding()) + (svc or service()))


# ------------------------------------------------------------ expected requests

def leaf(ns, name):
    return (ns, name, None)


def inputs_in(ns_of):
    return [leaf(ns_of(n), n) for n in INPUTS]


def wrapped_expectation(ns=TYPES, child_ns=lambda n: TYPES, login=None):
    return {
        'Login': {'action': ACTION_LOGIN, 'body': login if login is not None else [(ns, 'LoginElement', [])]},
        'getTajInfo': {'action': ACTION_GET, 'body': [(ns, 'getTajInfoElement', inputs_in(child_ns))]},
    }


# ------------------------------------------------------------------- replies

def envelope(body, extra_ns=''):
    return ('<?xml version="1.0" encoding="UTF-8"?><soapenv:Envelope xmlns:soapenv="%s"%s><soapenv:Body>%s'
            '</soapenv:Body></soapenv:Envelope>' % (SOAP_ENV, extra_ns, body))


def fields(values, prefix=''):
    return ''.join('<%s%s>%s</%s%s>' % (prefix, k, values[k], prefix, k) for k in RECORD)


def wrapped_reply(ns=TYPES, child_prefix='t:', result='result', element='getTajInfoResponseElement',
                  result_prefix=None):
    rp = child_prefix if result_prefix is None else result_prefix

    def reply(values):
        return ('<t:%s xmlns:t="%s" xmlns:p="%s" xmlns:o="%s"><%s%s>%s</%s%s></t:%s>'
                % (element, ns, PARAMS, OTHER, rp, result, fields(values, child_prefix), rp, result, element))
    return reply


def wrapped_login_reply(ns=TYPES, element='LoginResponseElement', child='<t:result>OK</t:result>'):
    return '<t:%s xmlns:t="%s">%s</t:%s>' % (element, ns, child, element)


# ------------------------------------------------------------------- variants

VARIANTS = {}


def variant(name, docs, expect, reply=None, login_reply=None, answer=None):
    """docs: path (after the variant) -> text; expect: operation -> request;
    reply: values -> body content of the getTajInfo answer; answer: a hostile
    answer to getTajInfo instead (see HOSTILE)."""
    VARIANTS[name] = {'name': name, 'docs': docs, 'expect': expect, 'reply': reply or wrapped_reply(),
                      'login_reply': login_reply if login_reply is not None else wrapped_login_reply(),
                      'answer': answer}


WSDL_PATH = '/zudak/TAJInfoSoapHttpPort?WSDL'

# Document/literal wrapped, children qualified by elementFormDefault.
variant('wrapped', {WSDL_PATH: wrapped_wsdl()}, wrapped_expectation())

# The schema's default: local elements unqualified, in the request and the reply.
variant('unqualified', {WSDL_PATH: wrapped_wsdl(wrapped_schema(efd=None))},
        wrapped_expectation(child_ns=lambda n: ''), reply=wrapped_reply(child_prefix='', result_prefix=''))

# form= on single elements against the schema's default, in both directions.
FIRST_THREE = {n: 'qualified' for n in INPUTS[:3]}
variant('form-qualified', {WSDL_PATH: wrapped_wsdl(wrapped_schema(efd='unqualified', forms=FIRST_THREE))},
        wrapped_expectation(child_ns=lambda n: TYPES if n in FIRST_THREE else ''),
        reply=wrapped_reply(child_prefix='', result_prefix=''))
LAST_TWELVE = {n: 'unqualified' for n in INPUTS[3:]}
variant('form-unqualified', {WSDL_PATH: wrapped_wsdl(wrapped_schema(forms=LAST_TWELVE))},
        wrapped_expectation(child_ns=lambda n: '' if n in LAST_TWELVE else TYPES))

# Children and the result declared by ref= to global elements of another schema.
REF_SCHEMAS = (
    '<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:p="%s" targetNamespace="%s">'
    % (PARAMS, PARAMS) + elements(INPUTS) + '<xsd:element name="result" type="p:TAJInfoReturn"/>'
    + '<xsd:complexType name="TAJInfoReturn"><xsd:sequence>%s</xsd:sequence></xsd:complexType>'
    % elements(RECORD, form='qualified') + '</xsd:schema>'
    + '<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:t="%s" xmlns:p="%s" targetNamespace="%s">'
    % (TYPES, PARAMS, TYPES)
    + '<xsd:import namespace="%s"/>' % PARAMS
    + '<xsd:element name="LoginElement"><xsd:complexType><xsd:sequence/></xsd:complexType></xsd:element>'
    + '<xsd:element name="LoginResponseElement"><xsd:complexType><xsd:sequence>'
      '<xsd:element name="result" type="xsd:string"/></xsd:sequence></xsd:complexType></xsd:element>'
    + '<xsd:element name="getTajInfoElement"><xsd:complexType><xsd:sequence>%s</xsd:sequence>'
      '</xsd:complexType></xsd:element>' % ''.join('<xsd:element ref="p:%s"/>' % n for n in INPUTS)
    + '<xsd:element name="getTajInfoResponseElement"><xsd:complexType><xsd:sequence>'
      '<xsd:element ref="p:result"/></xsd:sequence></xsd:complexType></xsd:element></xsd:schema>')
variant('ref-elements', {WSDL_PATH: wrapped_wsdl(REF_SCHEMAS)},
        wrapped_expectation(child_ns=lambda n: PARAMS, login=[(TYPES, 'LoginElement', [])]),
        reply=wrapped_reply(child_prefix='p:'))

# The wrapper's type declared in another schema, which qualifies its elements.
OTHER_TYPE_SCHEMAS = (
    '<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:o="%s" targetNamespace="%s" '
    'elementFormDefault="qualified">' % (OTHER, OTHER)
    + '<xsd:complexType name="GetTajInfoType"><xsd:sequence>%s</xsd:sequence></xsd:complexType>' % elements(INPUTS)
    + record_type() + '</xsd:schema>'
    + '<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:t="%s" xmlns:o="%s" targetNamespace="%s">'
    % (TYPES, OTHER, TYPES)
    + '<xsd:element name="LoginElement"><xsd:complexType><xsd:sequence/></xsd:complexType></xsd:element>'
    + '<xsd:element name="LoginResponseElement" type="xsd:string"/>'
    + '<xsd:element name="getTajInfoElement" type="o:GetTajInfoType"/>'
    + '<xsd:element name="getTajInfoResponseElement"><xsd:complexType><xsd:sequence>'
      '<xsd:element name="result" type="o:TAJInfoReturn"/></xsd:sequence></xsd:complexType></xsd:element>'
    + '</xsd:schema>')
variant('type-of-another-schema', {WSDL_PATH: wrapped_wsdl(OTHER_TYPE_SCHEMAS)},
        wrapped_expectation(child_ns=lambda n: OTHER),
        reply=wrapped_reply(child_prefix='o:', result_prefix=''),
        login_reply=wrapped_login_reply(child='OK'))

# Document/literal bare: fifteen parts of global simple elements; the reply's
# part is the record itself; Login's input has no parts, its reply is simple.
BARE_SCHEMA = (
    '<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:t="%s" targetNamespace="%s" '
    'elementFormDefault="qualified">' % (TYPES, TYPES) + record_type() + elements(INPUTS)
    + '<xsd:element name="TAJInfoReturnElement" type="t:TAJInfoReturn"/>'
    + '<xsd:element name="LoginResult" type="xsd:string"/></xsd:schema>')
BARE_MESSAGES = (message('LoginIn') + message('LoginOut', ('result', 'element', 't:LoginResult'))
                 + message('GetIn', *[(n, 'element', 't:' + n) for n in INPUTS])
                 + message('GetOut', ('result', 'element', 't:TAJInfoReturnElement')))
variant('bare', {WSDL_PATH: wrapped_wsdl(BARE_SCHEMA, BARE_MESSAGES)},
        {'Login': {'action': ACTION_LOGIN, 'body': []},
         'getTajInfo': {'action': ACTION_GET, 'body': inputs_in(lambda n: TYPES)}},
        reply=lambda v: '<t:TAJInfoReturnElement xmlns:t="%s">%s</t:TAJInfoReturnElement>' % (TYPES, fields(v, 't:')),
        login_reply='<t:LoginResult xmlns:t="%s">OK</t:LoginResult>' % TYPES)

# The schema in a document of its own, imported by a relative location (the
# "?xsd=1" of a common Java stack).
SCHEMA_DOC = '<?xml version="1.0" encoding="UTF-8"?>' + wrapped_schema()
variant('schema-import', {
    WSDL_PATH: wrapped_wsdl('<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema">'
                            '<xsd:import namespace="%s" schemaLocation="TAJInfoSoapHttpPort?xsd=1"/></xsd:schema>'
                            % TYPES),
    '/zudak/TAJInfoSoapHttpPort?xsd=1': SCHEMA_DOC}, wrapped_expectation())

# A schema without a target namespace included by an absolute location: it
# takes the includer's namespace.
CHAMELEON = ('<?xml version="1.0" encoding="UTF-8"?>'
             '<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" elementFormDefault="qualified">'
             + record_type()
             + '<xsd:element name="LoginElement"><xsd:complexType><xsd:sequence/></xsd:complexType></xsd:element>'
             + '<xsd:element name="LoginResponseElement"><xsd:complexType><xsd:sequence>'
               '<xsd:element name="result" type="xsd:string"/></xsd:sequence></xsd:complexType></xsd:element>'
             + '<xsd:element name="getTajInfoElement"><xsd:complexType><xsd:sequence>%s</xsd:sequence>'
               '</xsd:complexType></xsd:element>' % elements(INPUTS)
             + '<xsd:element name="getTajInfoResponseElement"><xsd:complexType><xsd:sequence>'
               '<xsd:element name="result" type="TAJInfoReturn"/></xsd:sequence></xsd:complexType></xsd:element>'
             + '</xsd:schema>')
variant('schema-include', {
    WSDL_PATH: wrapped_wsdl('<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" targetNamespace="%s">'
                            '<xsd:include schemaLocation="{BASE}/schemas/common.xsd"/></xsd:schema>' % TYPES),
    '/schemas/common.xsd': CHAMELEON}, wrapped_expectation())

# The description split in two (binding and service here, the rest in the
# imported one, whose schema is imported in turn).
INTERFACE = definitions(types('<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema">'
                              '<xsd:import namespace="%s" schemaLocation="TAJInfoSoapHttpPort?xsd=1"/></xsd:schema>'
                              % TYPES) + wrapped_messages() + port_type())
variant('description-import', {
    WSDL_PATH: definitions('<import namespace="%s" location="TAJInfoSoapHttpPort?wsdl=TAJInfo.wsdl"/>' % TNS
                           + binding() + service()),
    '/zudak/TAJInfoSoapHttpPort?wsdl=TAJInfo.wsdl': INTERFACE,
    '/zudak/TAJInfoSoapHttpPort?xsd=1': SCHEMA_DOC}, wrapped_expectation())

# An operation the check does not use, with a simple-typed reply and a part
# the reader would not understand; Login's input without parts and its
# reply of a simple type.
EXTRA_SCHEMA = wrapped_schema().replace(
    '</xsd:schema>', '<xsd:element name="versionResponse" type="xsd:string"/>'
                     '<xsd:element name="LoginReply" type="xsd:string"/></xsd:schema>')
EXTRA_MESSAGES = (message('LoginIn') + message('LoginOut', ('parameters', 'element', 't:LoginReply'))
                  + message('GetIn', ('parameters', 'element', 't:getTajInfoElement'))
                  + message('GetOut', ('parameters', 'element', 't:getTajInfoResponseElement'))
                  + message('VersionIn', ('text', 'type', 'xsd:string'))
                  + message('VersionOut', ('parameters', 'element', 't:versionResponse')))
variant('extra-operation', {WSDL_PATH: wrapped_wsdl(
    EXTRA_SCHEMA, EXTRA_MESSAGES,
    port_type('<operation name="version"><input message="tns:VersionIn"/><output message="tns:VersionOut"/>'
              '</operation>'),
    binding(ops=binding_operation('version', 'urn:version') + binding_operation('Login', ACTION_LOGIN.strip('"'))
            + binding_operation('getTajInfo', ACTION_GET.strip('"'))))},
    wrapped_expectation(login=[]), login_reply='<t:LoginReply xmlns:t="%s">OK</t:LoginReply>' % TYPES)

# wsse:Security declared as a part bound to soap:header (named out of the body
# by parts= for getTajInfo, by the header alone for Login).
SECURITY_SCHEMA = ('<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" targetNamespace="%s" '
                   'elementFormDefault="qualified"><xsd:element name="Security"><xsd:complexType><xsd:sequence>'
                   '<xsd:any processContents="lax" minOccurs="0" maxOccurs="unbounded"/></xsd:sequence>'
                   '</xsd:complexType></xsd:element></xsd:schema>' % WSSE)
HEADER_MESSAGES = (message('LoginIn', ('parameters', 'element', 't:LoginElement'),
                           ('security', 'element', 'wsse:Security'))
                   + message('LoginOut', ('parameters', 'element', 't:LoginResponseElement'))
                   + message('GetIn', ('security', 'element', 'wsse:Security'),
                             ('parameters', 'element', 't:getTajInfoElement'))
                   + message('GetOut', ('parameters', 'element', 't:getTajInfoResponseElement')))
variant('header-part', {WSDL_PATH: definitions(
    types(wrapped_schema(), SECURITY_SCHEMA) + HEADER_MESSAGES + port_type()
    + binding(ops=binding_operation('Login', ACTION_LOGIN.strip('"'), input_extra=(
        '<soap:header message="tns:LoginIn" part="security" use="literal"/>'))
        + binding_operation('getTajInfo', ACTION_GET.strip('"'), body='<soap:body use="literal" parts="parameters"/>',
                            input_extra='<soap:header message="tns:GetIn" part="security" use="literal"/>'))
    + service(), extra_ns=' xmlns:wsse="%s"' % WSSE)}, wrapped_expectation())

# rpc/literal: the parts as unqualified accessors inside an element named
# after the operation; the result part of the record type.
RPC_MESSAGES = (message('LoginIn') + message('LoginOut', ('result', 'type', 'xsd:string'))
                + message('GetIn', *[(n, 'type', 'xsd:string') for n in INPUTS])
                + message('GetOut', ('result', 'type', 't:TAJInfoReturn')))
RPC_SCHEMA = ('<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" targetNamespace="%s">' % TYPES
              + record_type() + '</xsd:schema>')
RPC_EXPECT = {'Login': {'action': '""', 'rpc': RPC, 'body': []},
              'getTajInfo': {'action': '""', 'rpc': RPC, 'body': inputs_in(lambda n: '')}}
variant('rpc-literal', {WSDL_PATH: wrapped_wsdl(
    RPC_SCHEMA, RPC_MESSAGES, bind=binding('rpc', binding_operation(
        'Login', '', '<soap:body use="literal" namespace="%s"/>' % RPC) + binding_operation(
        'getTajInfo', '', '<soap:body use="literal" namespace="%s"/>' % RPC)))},
    RPC_EXPECT,
    reply=lambda v: '<r:getTajInfoResponse xmlns:r="%s"><result>%s</result></r:getTajInfoResponse>' % (
        RPC, fields(v)),
    login_reply='<r:LoginResponse xmlns:r="%s"><result>OK</result></r:LoginResponse>' % RPC)

# rpc/encoded: the record as a multi-reference value beside the operation's
# element (here before it, as SOAP encoding allows).
ENCODED_BODY = '<soap:body use="encoded" namespace="%s" encodingStyle="%s"/>' % (RPC, SOAP_ENC)
ENCODED_MESSAGES = RPC_MESSAGES.replace('name="result" type="t:TAJInfoReturn"',
                                        'name="getTajInfoReturn" type="t:TAJInfoReturn"')
variant('rpc-encoded', {WSDL_PATH: wrapped_wsdl(
    RPC_SCHEMA, ENCODED_MESSAGES, bind=binding('rpc', binding_operation('Login', '', ENCODED_BODY)
                                               + binding_operation('getTajInfo', '', ENCODED_BODY)))},
    {'Login': dict(RPC_EXPECT['Login'], encoded=True), 'getTajInfo': dict(RPC_EXPECT['getTajInfo'], encoded=True)},
    reply=lambda v: (
        '<multiRef xmlns:ns2="%s" xmlns:xsi="%s" id="id0" soapenc:root="0" xmlns:soapenc="%s" '
        'soapenv:encodingStyle="%s" xsi:type="ns2:TAJInfoReturn">%s</multiRef>'
        '<ns1:getTajInfoResponse xmlns:ns1="%s" soapenv:encodingStyle="%s"><getTajInfoReturn href="#id0"/>'
        '</ns1:getTajInfoResponse>' % (TYPES, XSI, SOAP_ENC, SOAP_ENC, fields(v), RPC, SOAP_ENC)),
    login_reply='<ns1:LoginResponse xmlns:ns1="%s"><result>OK</result></ns1:LoginResponse>' % RPC)

# The common .NET shape: wrappers named after the operations, the record one
# level deeper (getTajInfoResult), a SOAP 1.2 port listed first.
DOTNET_SCHEMA = (
    '<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:t="%s" targetNamespace="%s" '
    'elementFormDefault="qualified">' % (TYPES, TYPES)
    + '<xsd:element name="Login"><xsd:complexType/></xsd:element>'
    + '<xsd:element name="LoginResponse"><xsd:complexType><xsd:sequence><xsd:element minOccurs="0" '
      'name="LoginResult" type="xsd:string"/></xsd:sequence></xsd:complexType></xsd:element>'
    + '<xsd:element name="getTajInfo"><xsd:complexType><xsd:sequence>%s</xsd:sequence></xsd:complexType>'
      '</xsd:element>' % elements(INPUTS)
    + '<xsd:element name="getTajInfoResponse"><xsd:complexType><xsd:sequence><xsd:element minOccurs="0" '
      'name="getTajInfoResult" type="t:TAJInfoReturn"/></xsd:sequence></xsd:complexType></xsd:element>'
    + record_type() + '</xsd:schema>')
DOTNET_MESSAGES = (message('LoginIn', ('parameters', 'element', 't:Login'))
                   + message('LoginOut', ('parameters', 'element', 't:LoginResponse'))
                   + message('GetIn', ('parameters', 'element', 't:getTajInfo'))
                   + message('GetOut', ('parameters', 'element', 't:getTajInfoResponse')))
SOAP12_BINDING = ('<binding name="TAJInfoSoap12" type="tns:TAJInfo"><soap12:binding '
                  'transport="http://schemas.xmlsoap.org/soap/http"/>'
                  '<operation name="Login"><soap12:operation soapAction="x"/></operation></binding>')
variant('dotnet', {WSDL_PATH: definitions(
    types(DOTNET_SCHEMA) + DOTNET_MESSAGES + port_type() + SOAP12_BINDING + binding()
    + '<service name="TAJInfo"><port name="TAJInfoSoapHttpPort12" binding="tns:TAJInfoSoap12">'
      '<soap12:address location="{BASE}/svc12"/></port>'
      '<port name="TAJInfoSoapHttpPort" binding="tns:TAJInfoSoapHttp"><soap:address location="{BASE}/svc"/>'
      '</port></service>', extra_ns=' xmlns:soap12="http://schemas.xmlsoap.org/wsdl/soap12/"')},
    {'Login': {'action': ACTION_LOGIN, 'body': [(TYPES, 'Login', [])]},
     'getTajInfo': {'action': ACTION_GET, 'body': [(TYPES, 'getTajInfo', inputs_in(lambda n: TYPES))]}},
    reply=wrapped_reply(element='getTajInfoResponse', result='getTajInfoResult'),
    login_reply=wrapped_login_reply(element='LoginResponse', child='<t:LoginResult>OK</t:LoginResult>'))

# Descriptions that cannot be used: the check says why, no request goes out.
variant('fourteen-inputs', {WSDL_PATH: wrapped_wsdl(wrapped_schema(inputs=INPUTS[:14]))}, {})
variant('no-record', {WSDL_PATH: wrapped_wsdl(wrapped_schema(result_type='xsd:string'))}, {})
variant('import-missing', {WSDL_PATH: wrapped_wsdl(
    '<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema"><xsd:import namespace="%s" '
    'schemaLocation="TAJInfoSoapHttpPort?xsd=9"/></xsd:schema>' % TYPES)}, {})
variant('import-file', {WSDL_PATH: wrapped_wsdl(
    '<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema"><xsd:import namespace="%s" '
    'schemaLocation="file:///etc/passwd"/></xsd:schema>' % TYPES)}, {})
# Read over https: an endpoint in clear, and a schema in clear.
variant('endpoint-in-clear', {WSDL_PATH: wrapped_wsdl(svc=service('{HTTP}/wrapped/svc'))}, wrapped_expectation())
variant('import-in-clear', {
    WSDL_PATH: wrapped_wsdl('<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema"><xsd:import namespace="%s" '
                            'schemaLocation="{HTTP}/schema-import/zudak/TAJInfoSoapHttpPort?xsd=1"/></xsd:schema>'
                            % TYPES)}, wrapped_expectation())

# Hostile descriptions: far too large, with a DTD, an endless chain of imports.
variant('description-huge', {WSDL_PATH: wrapped_wsdl().replace(
    '<types>', '<documentation>%s</documentation><types>' % ('x' * (1536 * 1024)))}, {})
variant('description-stream', {WSDL_PATH: 'stream'}, {})
variant('description-chunked-stream', {WSDL_PATH: 'chunked-stream'}, {})
variant('description-dtd', {WSDL_PATH: '<!DOCTYPE definitions [<!ENTITY x "y">]>' + wrapped_wsdl().split('?>', 1)[1]},
        {})
CHAIN = 20
variant('import-chain', dict(
    [(WSDL_PATH, wrapped_wsdl('<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema"><xsd:include '
                              'schemaLocation="{BASE}/chain/1.xsd"/></xsd:schema>'))]
    + [('/chain/%d.xsd' % i, '<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema"><xsd:include '
                             'schemaLocation="%d.xsd"/></xsd:schema>' % (i + 1)) for i in range(1, CHAIN)]), {})

# Hostile answers to getTajInfo, behind the plain description.
for hostile in ['huge', 'malformed', 'dtd', 'truncated', 'cut-short', 'html', 'stream', 'chunked-stream',
                'gzip-bomb', 'raw-deflate-bomb']:
    variant(hostile, {WSDL_PATH: wrapped_wsdl()}, wrapped_expectation(), answer=hostile)

# Every file under these first path segments is endless: plain (False) or
# chunked (True); the live update's version files and downloads read them.
ENDLESS = {'endless': False, 'endless-chunked': True}

HUGE_BYTES = 3 * 1024 * 1024
# A compressed answer of some 64 KiB that expands to this much.
BOMB_BYTES = 64 * 1024 * 1024

# Axis 1 writes rpc/encoded descriptions whose parts and fields are of the
# SOAP encoding schema's types, which its schemas import with or without a
# location (the encoding schema is never fetched).
AXIS_IMPORT = '<xsd:import namespace="%s"%s/>'
AXIS_SCHEMA = ('<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:soapenc="%s" targetNamespace="%s">'
               '%s<xsd:complexType name="TAJInfoReturn"><xsd:sequence>%s</xsd:sequence></xsd:complexType>'
               '</xsd:schema>')
AXIS_MESSAGES = (message('LoginIn') + message('LoginOut', ('LoginReturn', 'type', 'soapenc:string'))
                 + message('GetIn', *[(n, 'type', 'soapenc:string') for n in INPUTS])
                 + message('GetOut', ('getTajInfoReturn', 'type', 't:TAJInfoReturn')))
for axis, location in [('axis-encoded', ''), ('axis-encoded-location', ' schemaLocation="%s"' % SOAP_ENC)]:
    variant(axis, {WSDL_PATH: definitions(
        types(AXIS_SCHEMA % (SOAP_ENC, TYPES, AXIS_IMPORT % (SOAP_ENC, location),
                             elements(RECORD, type_='soapenc:string').replace('/>', ' nillable="true"/>')))
        + AXIS_MESSAGES + port_type()
        + binding('rpc', binding_operation('Login', '', ENCODED_BODY) + binding_operation('getTajInfo', '',
                                                                                          ENCODED_BODY))
        + service(), extra_ns=' xmlns:soapenc="%s"' % SOAP_ENC)},
        {'Login': dict(RPC_EXPECT['Login'], encoded=True), 'getTajInfo': dict(RPC_EXPECT['getTajInfo'], encoded=True)},
        reply=VARIANTS['rpc-encoded']['reply'],
        login_reply='<ns1:LoginResponse xmlns:ns1="%s"><LoginReturn>OK</LoginReturn></ns1:LoginResponse>' % RPC)

# An encoded answer whose references go round in a circle.
variant('href-cycle', VARIANTS['rpc-encoded']['docs'], VARIANTS['rpc-encoded']['expect'],
        reply=lambda v: (
            '<multiRef id="id0" href="#id1"/><multiRef id="id1" href="#id0"/>'
            '<ns1:getTajInfoResponse xmlns:ns1="%s" soapenv:encodingStyle="%s"><getTajInfoReturn href="#id0"/>'
            '</ns1:getTajInfoResponse>' % (RPC, SOAP_ENC)),
        login_reply=VARIANTS['rpc-encoded']['login_reply'])

# Login without an answer: one-way (HTTP 202, no body), or an output message
# without parts (an empty soap:Body).
variant('login-one-way', {WSDL_PATH: wrapped_wsdl(
    pt=port_type().replace('<operation name="Login"><input message="tns:LoginIn"/><output message="tns:LoginOut"/>',
                           '<operation name="Login"><input message="tns:LoginIn"/>'),
    bind=binding(ops=binding_operation('Login', ACTION_LOGIN.strip('"')).replace(
        '<output><soap:body use="literal"/></output>', '') + binding_operation('getTajInfo', ACTION_GET.strip('"'))))},
    wrapped_expectation(), login_reply=202)
variant('login-no-parts', {WSDL_PATH: wrapped_wsdl(messages=wrapped_messages().replace(
    '<message name="LoginOut"><part name="parameters" element="t:LoginResponseElement"/></message>',
    '<message name="LoginOut"></message>'))}, wrapped_expectation(), login_reply='')

# Near the size bound: the root declares 300 prefixes more and 28,500
# elements declare one each (in a documentation element the reader passes
# over); the description is read, its namespaces shared, not copied.
FLOOD_ROOT = ''.join(' xmlns:r%d="urn:r%d"' % (i, i) for i in range(300))
FLOOD = ''.join('<p%d:x xmlns:p%d="urn:p%d"/>' % (i, i, i) for i in range(28500))
variant('namespace-flood', {WSDL_PATH: wrapped_wsdl().replace(
    '<definitions ', '<definitions%s ' % FLOOD_ROOT, 1).replace('<types>', '<documentation>%s</documentation><types>'
                                                                 % FLOOD)}, wrapped_expectation())

# Types that fan out: eight levels of seven children would be 5,764,801
# values; the reader stops past the fifteen the operation takes.
FAN_TYPES = ''.join(
    '<xsd:complexType name="f%d"><xsd:sequence>%s</xsd:sequence></xsd:complexType>'
    % (level, elements(['e%d' % c for c in range(7)], type_='t:f%d' % (level + 1) if level < 7 else 'xsd:string'))
    for level in range(8))
variant('types-fan-out', {WSDL_PATH: wrapped_wsdl(wrapped_schema().replace(
    '<xsd:element name="getTajInfoElement"><xsd:complexType><xsd:sequence>%s</xsd:sequence></xsd:complexType>'
    '</xsd:element>' % elements(INPUTS), FAN_TYPES + '<xsd:element name="getTajInfoElement" type="t:f0"/>'))}, {})

# Answers as web servers send them: compressed (gzip, deflate zlib-wrapped
# as the standard says and bare as many servers send it), in chunks, and a
# session the login opens with a cookie that getTajInfo must bring back.
for sent in ['gzip', 'deflate', 'raw-deflate', 'chunked']:
    variant(sent, {WSDL_PATH: wrapped_wsdl()}, wrapped_expectation(), answer=sent)
variant('session-cookie', {WSDL_PATH: wrapped_wsdl()}, wrapped_expectation())
SESSION = 'ZUDAKSESSION=s3ss10n'
# The same session, the login setting beside it a cookie that no request's
# header line could carry (a NUL or a bare CR in it).
SPOILING_COOKIES = {'session-cookie-nul': 'nul=a\0b; Path=/', 'session-cookie-cr': 'cr=a\rb; Path=/',
                    'session-cookie-nul-name': 'n\0ul=ab; Path=/'}
for spoiled in SPOILING_COOKIES:
    variant(spoiled, {WSDL_PATH: wrapped_wsdl()}, wrapped_expectation())

# Answers that cannot be read as HTTP: a first line that is no status line
# or that the connection's end cuts (also after an interim answer), a header
# line without a colon, a malformed chunk size or length after a good status
# line; the description's, or the answer to getTajInfo.
BROKEN = ['garbage-status', 'status-cut', 'interim-status-cut', 'header-without-colon', 'chunk-size-malformed',
          'length-malformed']


def broken_answer(kind, body):
    """The whole answer of a BROKEN kind, body the document it would carry."""
    good = b'HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\n'
    sized = b'Content-Length: %d\r\n\r\n' % len(body) + body
    if kind == 'garbage-status':
        return b'<html><body>Service temporarily unavailable</body></html>\r\n' + sized
    if kind == 'status-cut':
        return b'HTTP/1.1 200 OK\r'
    if kind == 'interim-status-cut':
        return b'HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 20'
    if kind == 'header-without-colon':
        return b'HTTP/1.1 200 OK\r\nContent-Type text/xml; charset=utf-8\r\n' + sized
    if kind == 'chunk-size-malformed':
        # A good first chunk, then a size that is no hexadecimal number.
        return (good + b'Transfer-Encoding: chunked\r\n\r\n%x\r\n%s\r\n' % (len(body[:100]), body[:100])
                + b'z%x\r\n%s\r\n0\r\n\r\n' % (len(body[100:]), body[100:]))
    if kind == 'length-malformed':
        return good + b'Content-Length: %d, %d\r\n\r\n' % (len(body), len(body) + 1) + body
    raise ValueError(kind)


for broken in BROKEN:
    variant(broken, {WSDL_PATH: wrapped_wsdl()}, wrapped_expectation(), answer=broken)
    variant('description-' + broken, {WSDL_PATH: broken}, {})

# A SOAP action with a line break (written as character references, which
# XML keeps in an attribute): the request's header line would end early.
variant('soap-action-line-break', {WSDL_PATH: wrapped_wsdl(bind=binding(
    ops=binding_operation('Login', ACTION_LOGIN.strip('"') + '&#13;&#10;X-Injected: 1')
    + binding_operation('getTajInfo', ACTION_GET.strip('"'))))}, wrapped_expectation())

# Cookies without end: before every answer FLOOD_INTERIM interim answers of
# FLOOD_COOKIES cookies each, and as many long cookies in the redirect of the
# description and in every final answer; the login's session cookie, set
# last, must come back with getTajInfo. The description redirects as in
# 'redirect'.
FLOOD_INTERIM = 100
FLOOD_COOKIES = 200
variant('cookie-flood', {WSDL_PATH: 302, '/moved/TAJInfo.wsdl': wrapped_wsdl()}, wrapped_expectation())


def interim_cookies(round_):
    return b''.join(b'HTTP/1.1 100 Continue\r\n' + b''.join(
        b'Set-Cookie: i%d_%d=%s; Path=/\r\n' % (round_, i, b'v' * 16) for i in range(FLOOD_COOKIES)) + b'\r\n'
        for round_ in range(round_ * FLOOD_INTERIM, (round_ + 1) * FLOOD_INTERIM))


def final_cookies(name):
    return [('Set-Cookie', '%s_%d=%s; Path=/' % (name, i, 'w' * 220)) for i in range(FLOOD_COOKIES)]


# The description moved: the address asked for redirects to another folder,
# where the document's relative import is found.
variant('redirect', {
    WSDL_PATH: 302,
    '/moved/TAJInfo.wsdl': wrapped_wsdl('<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema"><xsd:import '
                                        'namespace="%s" schemaLocation="TAJInfo.xsd"/></xsd:schema>' % TYPES),
    '/moved/TAJInfo.xsd': SCHEMA_DOC}, wrapped_expectation())


# -------------------------------------------------------------------- checking

def tag(ns, name):
    return '{%s}%s' % (ns, name) if ns else name


def show(e):
    return e.tag if e is not None else 'nothing'


def check_elements(expected, actual, problems, encoded, values):
    if len(expected) != len(actual):
        problems.append('%d elements instead of %d: %s' % (len(actual), len(expected),
                                                           ', '.join(e.tag for e in actual)))
        return
    for (ns, name, children), e in zip(expected, actual):
        if e.tag != tag(ns, name):
            problems.append('%s instead of %s' % (e.tag, tag(ns, name)))
            continue
        if children is None:
            if len(e):
                problems.append('%s has child elements' % e.tag)
            if encoded and not e.get('{%s}type' % XSI):
                problems.append('%s has no xsi:type' % e.tag)
            values.append(e.text or '')
        else:
            check_elements(children, list(e), problems, encoded, values)


def check_request(expect, action, document):
    """The operation the request is for (by its SOAPAction and body), the
    problems found, and the values it carries."""
    problems = []
    try:
        root = ET.fromstring(document)
    except ET.ParseError as e:
        return None, ['not well-formed: %s' % e], []
    if root.tag != tag(SOAP_ENV, 'Envelope'):
        return None, ['not a SOAP 1.1 envelope: %s' % root.tag], []
    header = root.find(tag(SOAP_ENV, 'Header'))
    token = None if header is None else header.find('%s/%s' % (tag(WSSE, 'Security'), tag(WSSE, 'UsernameToken')))
    if token is None or (token.findtext(tag(WSSE, 'Username')) or '') != USER:
        problems.append('no UsernameToken of the user')
    body = root.find(tag(SOAP_ENV, 'Body'))
    content = list(body) if body is not None else []
    candidates = [op for op, e in expect.items() if e['action'] == action]
    if not candidates:
        return None, problems + ['SOAPAction %s is none of the description' % action], []
    best = None
    for op in candidates:
        e = expect[op]
        found, values = [], []
        elements_ = content
        if e.get('rpc'):
            if len(content) != 1 or content[0].tag != tag(e['rpc'], op):
                found.append('%s instead of %s' % (', '.join(c.tag for c in content) or 'an empty body',
                                                   tag(e['rpc'], op)))
                elements_ = None
            else:
                elements_ = list(content[0])
                style = content[0].get(tag(SOAP_ENV, 'encodingStyle')) or root.get(tag(SOAP_ENV, 'encodingStyle'))
                if e.get('encoded') and style != SOAP_ENC:
                    found.append('no SOAP encodingStyle')
                if not e.get('encoded') and style:
                    found.append('an encodingStyle in a literal request')
        if elements_ is not None:
            check_elements(e['body'], elements_, found, e.get('encoded'), values)
        if best is None or not found:
            best = (op, found, values)
        if not found:
            break
    op, found, values = best
    return op, problems + found, values


# ---------------------------------------------------------------------- server

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def split(self):
        rest = self.path.lstrip('/')
        name, _, tail = rest.partition('/')
        return name, '/' + tail

    def placeholders(self, text, name):
        scheme = 'https' if self.server.secure else 'http'
        base = '%s://127.0.0.1:%d' % (scheme, self.server.server_address[1])
        return (text.replace('{BASE}', base + '/' + name).replace('{HTTP}', 'http://127.0.0.1:%d' % PORTS['http']))

    def report(self, **fields_):
        line = json.dumps(dict(fields_, secure=self.server.secure, cookie=len(self.headers.get('Cookie') or '')))
        with LOCK:
            sys.stdout.write(line + '\n')
            sys.stdout.flush()

    def send(self, status, body, content_type='text/xml; charset=utf-8', headers=()):
        data = body.encode('utf-8') if isinstance(body, str) else body
        self.send_response(status)
        self.send_header('Content-Type', content_type)
        self.send_header('Content-Length', str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        name, tail = self.split()
        v = VARIANTS.get(name)
        self.report(variant=name, method='GET', path=tail)
        if name in ENDLESS:
            # Any file under these is endless (the live update's files).
            self.stream(name, ENDLESS[name])
            return
        if v is None or tail not in v['docs']:
            self.send(404, '<html><body>Not found</body></html>', 'text/html')
            return
        if v['docs'][tail] in ('stream', 'chunked-stream'):
            self.stream(name, v['docs'][tail] == 'chunked-stream')
            return
        if v['docs'][tail] in BROKEN:
            self.broken(v['docs'][tail], self.placeholders(wrapped_wsdl(), name).encode())
            return
        flood = name == 'cookie-flood'
        if flood:
            self.wfile.write(interim_cookies(0 if v['docs'][tail] == 302 else 1))
        if v['docs'][tail] == 302:
            self.send_response(302)
            self.send_header('Location', '/%s/moved/TAJInfo.wsdl' % name)
            self.send_header('Content-Length', '0')
            for header in final_cookies('r') if flood else []:
                self.send_header(*header)
            self.end_headers()
            return
        self.send(200, self.placeholders(v['docs'][tail], name), headers=final_cookies('d') if flood else ())

    def do_POST(self):
        name, tail = self.split()
        length = int(self.headers.get('Content-Length') or 0)
        document = self.rfile.read(length)
        v = VARIANTS.get(name)
        if v is None:
            self.send(404, '<html><body>Not found</body></html>', 'text/html')
            return
        action = self.headers.get('SOAPAction')
        op, problems, values = check_request(v['expect'], action, document)
        if tail != '/svc':
            problems.append('posted to %s, not the endpoint' % tail)
        if not (self.headers.get('Content-Type') or '').startswith('text/xml'):
            problems.append('Content-Type %s' % self.headers.get('Content-Type'))
        if op == 'getTajInfo' and not problems:
            wanted = ['kz', '01', TAJ] + [''] * 12
            if values != wanted:
                problems.append('values %s' % values)
        if (op == 'getTajInfo' and (name in ('session-cookie', 'cookie-flood') or name in SPOILING_COOKIES)
                and SESSION not in (self.headers.get('Cookie') or '')):
            problems.append('no session cookie')
        self.report(variant=name, method='POST', path=tail, operation=op, problems=problems)
        if problems:
            self.send(500, envelope('<soapenv:Fault><faultcode>soapenv:Client</faultcode><faultstring>'
                                    'request does not match the description</faultstring></soapenv:Fault>'))
            return
        if name == 'cookie-flood':
            self.wfile.write(interim_cookies(2 if op == 'Login' else 3))
            cookies = final_cookies('l' if op == 'Login' else 'g')
            if op == 'Login':
                cookies.append(('Set-Cookie', SESSION + '; Path=/'))
            self.send(200, envelope(v['login_reply'] if op == 'Login' else v['reply'](record_values(name))),
                      headers=cookies)
            return
        if op == 'Login':
            if v['login_reply'] == 202:
                self.send_response(202)
                self.send_header('Content-Length', '0')
                self.end_headers()
            else:
                cookie = [('Set-Cookie', SESSION + '; Path=/')] if name == 'session-cookie' else []
                if name in SPOILING_COOKIES:
                    cookie = [('Set-Cookie', SESSION + '; Path=/'), ('Set-Cookie', SPOILING_COOKIES[name])]
                self.send(200, envelope(v['login_reply']), headers=cookie)
            return
        if v['answer']:
            self.hostile(v['answer'], v)
            return
        self.send(200, envelope(v['reply'](record_values(name))))

    def stream(self, name, chunked=False):
        """A document without a pause and without an end, plain (no length,
        not chunked) or chunked (no last chunk): only the client can stop it,
        by its size limit or, failing that, its time limit."""
        self.send_response(200)
        self.send_header('Content-Type', 'text/xml; charset=utf-8')
        if chunked:
            self.send_header('Transfer-Encoding', 'chunked')
        self.end_headers()
        head = (envelope('').split('<soapenv:Body>')[0] + '<soapenv:Body><t:big xmlns:t="urn:x">').encode()
        chunk = ('<x>' + 'a' * 65000 + '</x>').encode()
        frame = (lambda b: b'%x\r\n%s\r\n' % (len(b), b)) if chunked else (lambda b: b)
        sent = 0
        try:
            self.wfile.write(frame(head))
            chunk = frame(chunk)
            while True:
                self.wfile.write(chunk)
                sent += len(chunk)
        except OSError:
            pass
        self.report(variant=name, method='STREAM', sent=sent)
        self.close_connection = True

    def hostile(self, kind, v):
        good = envelope(v['reply'](record_values('x'))).encode('utf-8')
        if kind == 'huge':
            # Endless in effect: far over any bound, no length announced.
            self.send_response(200)
            self.send_header('Content-Type', 'text/xml; charset=utf-8')
            self.send_header('Transfer-Encoding', 'chunked')
            self.end_headers()
            chunk = ('<x>' + 'a' * 65000 + '</x>').encode()
            head = (envelope('').split('<soapenv:Body>')[0] + '<soapenv:Body><t:big xmlns:t="urn:x">').encode()
            try:
                self.wfile.write(b'%x\r\n%s\r\n' % (len(head), head))
                sent = 0
                while sent < HUGE_BYTES:
                    self.wfile.write(b'%x\r\n%s\r\n' % (len(chunk), chunk))
                    sent += len(chunk)
                self.wfile.write(b'0\r\n\r\n')
            except OSError:
                pass  # the client stopped reading, as it should
            self.close_connection = True
        elif kind == 'malformed':
            self.send(200, good.replace(b'</soapenv:Body>', b''))
        elif kind == 'dtd':
            self.send(200, b'<?xml version="1.0"?><!DOCTYPE soapenv:Envelope [<!ENTITY x "TR-dtd">]>'
                      + good.split(b'?>', 1)[1].replace(b'TR-x', b'&x;'))
        elif kind == 'truncated':
            self.send(200, good[:len(good) // 2])
        elif kind == 'cut-short':
            # A length announced, half of it sent, the connection closed.
            self.send_response(200)
            self.send_header('Content-Type', 'text/xml; charset=utf-8')
            self.send_header('Content-Length', str(len(good)))
            self.end_headers()
            self.wfile.write(good[:len(good) // 2])
            self.wfile.flush()
            self.close_connection = True
        elif kind == 'html':
            self.send(502, '<html><body>Bad gateway</body></html>', 'text/html')
        elif kind == 'gzip':
            self.send(200, gzip.compress(envelope(v['reply'](record_values(v['name']))).encode('utf-8')),
                      headers=[('Content-Encoding', 'gzip')])
        elif kind in ('deflate', 'raw-deflate'):
            packer = zlib.compressobj(9, zlib.DEFLATED, zlib.MAX_WBITS if kind == 'deflate' else -zlib.MAX_WBITS)
            body = envelope(v['reply'](record_values(v['name']))).encode('utf-8')
            self.send(200, packer.compress(body) + packer.flush(), headers=[('Content-Encoding', 'deflate')])
        elif kind in BROKEN:
            self.broken(kind, good)
        elif kind == 'chunked':
            body = envelope(v['reply'](record_values(v['name']))).encode('utf-8')
            self.send_response(200)
            self.send_header('Content-Type', 'text/xml; charset=utf-8')
            self.send_header('Transfer-Encoding', 'chunked')
            self.end_headers()
            for i in range(0, len(body), 100):
                piece = body[i:i + 100]
                self.wfile.write(b'%x;piece=%d\r\n%s\r\n' % (len(piece), i, piece))
                self.wfile.flush()
            self.wfile.write(b'0\r\nX-Trailer: end\r\n\r\n')
        elif kind in ('stream', 'chunked-stream'):
            self.stream(v['name'], kind == 'chunked-stream')
        elif kind in ('gzip-bomb', 'raw-deflate-bomb'):
            raw = kind == 'raw-deflate-bomb'
            self.send_response(200)
            self.send_header('Content-Type', 'text/xml; charset=utf-8')
            self.send_header('Content-Encoding', 'deflate' if raw else 'gzip')
            self.send_header('Content-Length', str(len(bomb(raw))))
            self.end_headers()
            try:
                self.wfile.write(bomb(raw))
            except OSError:
                pass
            self.close_connection = True


    def broken(self, kind, body):
        """An answer that is no readable HTTP (see BROKEN), then the end."""
        self.wfile.write(broken_answer(kind, body))
        self.close_connection = True


BOMB = {}


def bomb(raw=False):
    """A well-formed start of an answer, then a text of BOMB_BYTES, gzipped
    or a bare deflate stream."""
    if raw not in BOMB:
        head = (envelope('').split('<soapenv:Body>')[0] + '<soapenv:Body><t:big xmlns:t="urn:x">').encode()
        if raw:
            packer = zlib.compressobj(9, zlib.DEFLATED, -zlib.MAX_WBITS)
            BOMB[raw] = packer.compress(head + b'a' * BOMB_BYTES) + packer.flush()
        else:
            BOMB[raw] = gzip.compress(head + b'a' * BOMB_BYTES, 9)
    return BOMB[raw]


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that gives up (a refused certificate, an aborted answer)


LOCK = threading.Lock()
PORTS = {}


def option(name):
    return sys.argv[sys.argv.index('--' + name) + 1] if '--' + name in sys.argv else None


def main():
    servers = []
    plain = Server(('127.0.0.1', 0), Handler)
    plain.secure = False
    servers.append(plain)
    PORTS['http'] = plain.server_address[1]
    secure = Server(('127.0.0.1', 0), Handler)
    secure.secure = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(option('tls-cert'), option('tls-key'))
    secure.socket = context.wrap_socket(secure.socket, server_side=True, do_handshake_on_connect=False)
    servers.append(secure)
    for s in servers:
        threading.Thread(target=s.serve_forever, daemon=True).start()
    sys.stdout.write('LISTENING %d %d\n' % (plain.server_address[1], secure.server_address[1]))
    sys.stdout.flush()
    sys.stdin.read()  # until the test closes it
    os._exit(0)


if __name__ == '__main__':
    main()
