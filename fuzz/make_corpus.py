#!/usr/bin/env python3
"""Writes the fuzz entry points' small seed sets (fuzz/corpus/<target>/) and
the reproducers of faults found by fuzzing (fuzz/reproducers/<target>/).

    python3 fuzz/make_corpus.py

The files are kept in the repository; this script says how each was made.
The valid dBASE seed comes from tests/exchange/make_dbf.py (Debian's
python3-dbf, an independent writer), the service descriptions from the
network tests' loopback server (tests/network/wsdlserver/server.py), as
are the HTTP answers, well-formed and hostile, that server sends; the rest is
written here byte by byte. A dBASE input holds the .dbf, then the
marker below and the memo file (.dbt), as fuzz_dbf splits it.
"""
import gzip
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, 'fuzz', 'corpus')
REPRODUCERS = os.path.join(ROOT, 'fuzz', 'reproducers')
MEMO_MARKER = b'\n--LUMAREN-MEMO--\n'  # the same as in fuzz_dbf.cpp


def put(folder, target, name, data):
    path = os.path.join(folder, target)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), 'wb') as f:
        f.write(data)


# ---------------------------------------------------------------- dBASE

def dbf(fields, records, memo=False, language=0x64):
    """A dBASE III table: fields (name, type, length, decimals), records as
    lists of already formatted field bytes."""
    record_length = 1 + sum(f[2] for f in fields)
    header_length = 32 + 32 * len(fields) + 1
    out = bytearray()
    out += bytes([0x83 if memo else 0x03, 126, 1, 5])
    out += struct.pack('<IHH', len(records), header_length, record_length)
    out += bytes(17) + bytes([language]) + bytes(2)
    for name, kind, length, decimals in fields:
        out += name.encode('ascii').ljust(11, b'\0') + kind.encode('ascii') + bytes(4)
        out += bytes([length, decimals]) + bytes(14)
    out += b'\r'
    for values in records:
        out += b' ' + b''.join(v.ljust(f[2]) for v, f in zip(values, fields))
    out += b'\x1a'
    return bytes(out)


def dbt(texts):
    """A dBASE III memo file: block 0 the header, each text from its own block."""
    blocks = [b'']
    for t in texts:
        blocks.append(t + b'\x1a\x1a')
    out = bytearray(struct.pack('<I', len(blocks)).ljust(512, b'\0'))
    for b in blocks[1:]:
        out += b.ljust((len(b) + 511) // 512 * 512, b'\0')
    return bytes(out)


def dbf_seeds():
    with tempfile.TemporaryDirectory() as tmp:
        request = {'folder': tmp, 'tables': [{
            'name': 'beteg', 'fields': 'NEV C(20); TAJ N(9,0); SULY N(6,2); SZUL D; AKTIV L', 'codepage': 'cp852',
            'records': [['Őri Árpád', 222222220, 71.5, {'date': '1961-04-12'}, True],
                        ['Kiss Éva', None, None, None, None]],
            'deleted': [1]}]}
        spec = os.path.join(tmp, 'request.json')
        with open(spec, 'w', encoding='utf-8') as f:
            json.dump(request, f)
        # Debian's python3-dbf belongs to the system's python.
        python = '/usr/bin/python3' if os.path.exists('/usr/bin/python3') else sys.executable
        subprocess.run([python, os.path.join(ROOT, 'tests', 'exchange', 'make_dbf.py'), spec], check=True)
        with open(os.path.join(tmp, 'beteg.dbf'), 'rb') as f:
            put(CORPUS, 'fuzz_dbf', 'beteg.dbf', f.read())
    memo_fields = [('NEV', 'C', 10, 0), ('MEGJ', 'M', 10, 0)]
    put(CORPUS, 'fuzz_dbf', 'memo-dbase3', dbf(memo_fields, [[b'Kiss', b'1'.rjust(10)], [b'Nagy', b'2'.rjust(10)]],
                                                memo=True)
        + MEMO_MARKER + dbt([b'els\x8b sor\r\nm\xa0sodik', b'r\x94vid']))
    # A memo pointer far beyond any file: 2^55 + 1 blocks of 512 bytes is past
    # the largest file offset.
    wide = [('NEV', 'C', 4, 0), ('MEGJ', 'M', 20, 0)]
    put(REPRODUCERS, 'fuzz_dbf', 'memo-pointer-2p55',
        dbf(wide, [[b'Kiss', str(2 ** 55 + 1).encode().rjust(20)]], memo=True) + MEMO_MARKER + dbt([b'x']))
    # Whole numbers at and beyond the 64-bit integers.
    numbers = [('N', 'N', 20, 0), ('F', 'F', 20, 0)]
    put(REPRODUCERS, 'fuzz_dbf', 'number-2p63',
        dbf(numbers, [[str(2 ** 63).encode().rjust(20), (b'-' + str(2 ** 63 + 1).encode()).rjust(20)],
                      [b'1e400'.rjust(20), b'-9223372036854775808'.rjust(20)]]))


# ---------------------------------------------------------------- setup.ini

def setupini_seeds():
    ini = ('[INTEZMENY]\r\nNEV=Városi Rendelőintézet\r\nKOD=1234\r\n\r\n'
           '[ZUDAK]\r\nLogin=dr.teszt\r\nPassword=\r\n'
           '[ZUDAK_SZERVER]\r\nCIM=https://zudak.example.hu:443\r\nIDOKORLAT=30\r\n\r\n'
           '[FRISSITES]\r\nURL=http://frissites.example.hu/lumaren\r\nPROXY_ENG=0\r\n'
           '; kézzel írt megjegyzés\r\n[VENY]\r\nTOP=120\r\nLEFT=80\r\n').encode('cp1250')
    put(CORPUS, 'fuzz_setupini', 'setup.ini', ini)
    put(CORPUS, 'fuzz_setupini', 'utf8-lf.ini', '[AKVO]\nELERES=C:\\Rendelő\\Árvíztűrő\n[veny]\ntop = 5 \n'.encode())
    put(CORPUS, 'fuzz_setupini', 'twice.ini', b'[ZUDAK]\r\nLogin=a\r\n[VENY]\r\nTOP=1\r\n[zudak]\r\nPassword=b')
    # The last line ends in a bare CR: what is written next stands on a line of its own.
    put(REPRODUCERS, 'fuzz_setupini', 'bare-cr-last-line', b'[ZUDAK_SZERVER]\r\nIDOKORLAT=30\r')
    # Windows-1250 whose only byte that is not UTF-8 a write removes ("\xc9\x96" is a UTF-8 pair).
    put(REPRODUCERS, 'fuzz_setupini', 'code-page-pair', b'[ZUDAK]\r\nLogin=\xe1\r\n[SAJAT]\r\nJEL=\xc9\x96\r\n')


# ---------------------------------------------------------------- descriptions

def wsdl_seeds():
    sys.path.insert(0, os.path.join(ROOT, 'tests', 'network', 'wsdlserver'))
    import server  # noqa: E402  the network tests' descriptions
    for name in ('wrapped', 'form-unqualified', 'ref-elements', 'type-of-another-schema', 'bare', 'header-part',
                 'rpc-literal', 'rpc-encoded', 'dotnet', 'fourteen-inputs', 'description-dtd'):
        text = next(iter(server.VARIANTS[name]['docs'].values()))
        put(CORPUS, 'fuzz_wsdl', name + '.wsdl', text.replace('{BASE}', 'https://127.0.0.1:8443/' + name).encode())
    ns = 'xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/" xmlns:xsd="http://www.w3.org/2001/XMLSchema" ' \
         'xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/"'
    # A root that declares many prefixes and elements that each declare one more.
    prefixes = ' '.join('xmlns:p%d="urn:p%d"' % (i, i) for i in range(150))
    nested = ''.join('<wsdl:documentation xmlns:q%d="urn:q%d">' % (i, i) for i in range(60)) \
        + ''.join('</wsdl:documentation>' for _ in range(60))
    put(REPRODUCERS, 'fuzz_wsdl', 'namespaces',
        ('<wsdl:definitions %s %s targetNamespace="urn:t">%s</wsdl:definitions>' % (ns, prefixes, nested)).encode())
    # Eight complex types of seven children each, each child of the next type:
    # a request that fans out to 7^8 leaves.
    types = []
    for level in range(8):
        child = 'xsd:string' if level == 7 else 't:T%d' % (level + 1)
        elems = ''.join('<xsd:element name="e%d" type="%s"/>' % (i, child) for i in range(7))
        types.append('<xsd:complexType name="T%d"><xsd:sequence>%s</xsd:sequence></xsd:complexType>' % (level, elems))
    fan = ('<wsdl:definitions %s xmlns:t="urn:t" xmlns:tns="urn:t" targetNamespace="urn:t">'
           '<wsdl:types><xsd:schema targetNamespace="urn:t" elementFormDefault="qualified">%s'
           '<xsd:element name="getTajInfo" type="t:T0"/><xsd:element name="Login" type="t:T0"/>'
           '<xsd:element name="getTajInfoResponse" type="xsd:string"/></xsd:schema></wsdl:types>'
           '<wsdl:message name="in"><wsdl:part name="p" element="t:getTajInfo"/></wsdl:message>'
           '<wsdl:message name="lin"><wsdl:part name="p" element="t:Login"/></wsdl:message>'
           '<wsdl:message name="out"><wsdl:part name="p" element="t:getTajInfoResponse"/></wsdl:message>'
           '<wsdl:portType name="PT"><wsdl:operation name="getTajInfo"><wsdl:input message="tns:in"/>'
           '<wsdl:output message="tns:out"/></wsdl:operation><wsdl:operation name="Login">'
           '<wsdl:input message="tns:lin"/><wsdl:output message="tns:out"/></wsdl:operation></wsdl:portType>'
           '<wsdl:binding name="B" type="tns:PT"><soap:binding style="document" '
           'transport="http://schemas.xmlsoap.org/soap/http"/>'
           '<wsdl:operation name="getTajInfo"><soap:operation soapAction="a"/><wsdl:input><soap:body use="literal"/>'
           '</wsdl:input><wsdl:output><soap:body use="literal"/></wsdl:output></wsdl:operation>'
           '<wsdl:operation name="Login"><soap:operation soapAction="b"/><wsdl:input><soap:body use="literal"/>'
           '</wsdl:input><wsdl:output><soap:body use="literal"/></wsdl:output></wsdl:operation></wsdl:binding>'
           '<wsdl:service name="TAJInfo"><wsdl:port name="TAJInfoSoapHttpPort" binding="tns:B">'
           '<soap:address location="https://127.0.0.1/svc"/></wsdl:port></wsdl:service></wsdl:definitions>'
           ) % (ns, ''.join(types))
    put(REPRODUCERS, 'fuzz_wsdl', 'fan-out-8x7', fan.encode())
    # An rpc description whose parts are typed with the SOAP encoding's types.
    rpc = fan.replace('style="document"', 'style="rpc"').replace(
        '<soap:body use="literal"/>', '<soap:body use="encoded" namespace="urn:zudak:TAJInfo" '
        'encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"/>').replace(
        '<wsdl:part name="p" element="t:getTajInfo"/>', ''.join(
            '<wsdl:part name="v%d" type="soapenc:string"/>' % i for i in range(15))).replace(
        '<wsdl:part name="p" element="t:Login"/>', '<wsdl:part name="l" type="soapenc:Array"/>').replace(
        'xmlns:t="urn:t"', 'xmlns:t="urn:t" xmlns:soapenc="http://schemas.xmlsoap.org/soap/encoding/"')
    put(REPRODUCERS, 'fuzz_wsdl', 'rpc-soapenc-types', rpc.encode())


# ---------------------------------------------------------------- replies

ENV = '<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/" xmlns:t="urn:t"><soap:Body>%s' \
      '</soap:Body></soap:Envelope>'


def reply_seeds():
    record = ''.join('<t:%s>%s</t:%s>' % (n, v, n) for n, v in
                     [('user', 'kz'), ('tranKod', 'TR-1'), ('hibaSzoveg', 'Nincs érvényes jogviszony'),
                      ('vizitdijKot', 'I'), ('hibakod', '12'), ('jogviszony', 'N')])
    put(CORPUS, 'fuzz_soapreply', 'wrapped',
        (ENV % ('<t:getTajInfoResponseElement><t:result>%s</t:result></t:getTajInfoResponseElement>' % record))
        .encode())
    put(CORPUS, 'fuzz_soapreply', 'fault',
        (ENV % '<soap:Fault><faultcode>soap:Client</faultcode><faultstring> Hibás jelszó </faultstring>'
               '</soap:Fault>').encode())
    put(CORPUS, 'fuzz_soapreply', 'encoded',
        (ENV % ('<t:getTajInfoResponse><return href="#id0"/></t:getTajInfoResponse>'
                '<multiRef id="id0">%s</multiRef>' % record)).encode())
    # References that lead back to themselves.
    put(REPRODUCERS, 'fuzz_soapreply', 'href-cycle',
        (ENV % ('<t:getTajInfoResponse><return href="#a"/></t:getTajInfoResponse>'
                '<multiRef id="a" href="#b"/><multiRef id="b" href="#a"><user href="#b"/></multiRef>')).encode())


# ---------------------------------------------------------------- HTTP answers

def http_answer_seeds():
    """Whole answers as a peer sends them before it closes: the forms the
    network tests' server sends (tests/network/wsdlserver/server.py) and the
    malformed heads, framings and bodies the client must refuse."""
    sys.path.insert(0, os.path.join(ROOT, 'tests', 'network', 'wsdlserver'))
    import server  # noqa: E402  the network tests' answers
    body = server.envelope(server.wrapped_reply()(server.record_values('fuzz'))).encode('utf-8')

    def answer(status, headers, content, reason='OK'):
        head = b'HTTP/1.1 %d %s\r\n' % (status, reason.encode())
        head += b''.join(b'%s: %s\r\n' % (n.encode(), v.encode()) for n, v in headers)
        return head + b'\r\n' + content

    def sized(status, headers, content, reason='OK'):
        return answer(status, [('Content-Type', 'text/xml; charset=utf-8'),
                               ('Content-Length', str(len(content)))] + headers, content, reason)

    def chunked(content, trailer=b''):
        pieces = b''.join(b'%x;piece=%d\r\n%s\r\n' % (len(content[i:i + 100]), i, content[i:i + 100])
                          for i in range(0, len(content), 100))
        return answer(200, [('Transfer-Encoding', 'chunked')], pieces + b'0\r\n' + trailer + b'\r\n')

    def deflated(content, wbits):
        packer = zlib.compressobj(9, zlib.DEFLATED, wbits)
        return packer.compress(content) + packer.flush()

    def put_answer(name, data):
        put(CORPUS, 'fuzz_httpanswer', name, data)

    zipped = gzip.compress(body, mtime=0)
    put_answer('plain', sized(200, [], body))
    put_answer('until-close', answer(200, [('Content-Type', 'text/xml')], body))
    put_answer('chunked', chunked(body, b'X-Trailer: end\r\n'))
    put_answer('gzip', sized(200, [('Content-Encoding', 'gzip')], zipped))
    put_answer('gzip-two-members', sized(200, [('Content-Encoding', 'gzip')], zipped + zipped))
    put_answer('gzip-chunked', answer(200, [('Content-Encoding', 'gzip'), ('Transfer-Encoding', 'chunked')],
                                      b'%x\r\n%s\r\n0\r\n\r\n' % (len(zipped), zipped)))
    put_answer('deflate', sized(200, [('Content-Encoding', 'deflate')], deflated(body, zlib.MAX_WBITS)))
    put_answer('raw-deflate', sized(200, [('Content-Encoding', 'deflate')], deflated(body, -zlib.MAX_WBITS)))
    # A compressed body that expands a thousandfold.
    put_answer('gzip-bomb', answer(200, [('Content-Encoding', 'gzip')], gzip.compress(b'a' * (4 << 20), 9, mtime=0)))
    put_answer('gzip-cut', sized(200, [('Content-Encoding', 'gzip')], zipped[:len(zipped) // 2]))
    put_answer('error-page', sized(502, [], b'<html><body>Bad gateway</body></html>', 'Bad Gateway'))
    put_answer('no-content', answer(204, [], b'', 'No Content'))
    put_answer('redirect', answer(302, [('Location', '/moved/TAJInfo.wsdl'), ('Set-Cookie', 'a=1; Path=/'),
                                        ('Content-Length', '0')], b'', 'Found'))
    interim = b''.join(b'HTTP/1.1 100 Continue\r\n' + b''.join(
        b'Set-Cookie: i%d_%d=vvvv; Path=/\r\n' % (r, i) for i in range(20)) + b'\r\n' for r in range(5))
    put_answer('interim-cookies', interim + sized(200, [('Set-Cookie', 'ZUDAKSESSION=s3ss10n; Path=/')], body))
    put_answer('folded-header', answer(200, [('Content-Type', 'text/xml;\r\n charset=utf-8'),
                                             ('Content-Length', str(len(body)))], body))
    # The malformed answers of the network tests (a first line that is no
    # status line or is cut, also after an interim answer; a header line
    # without a colon) and the client's own checks.
    for kind in ('garbage-status', 'status-cut', 'interim-status-cut', 'header-without-colon'):
        put_answer(kind, server.broken_answer(kind, body))
    put_answer('cut-short', sized(200, [], body)[:-len(body) // 2])
    put_answer('truncated', sized(200, [], body[:len(body) // 2]))
    put_answer('length-malformed', answer(200, [('Content-Length', '12, 12')], b'x' * 12))
    put_answer('chunk-size-malformed', answer(200, [('Transfer-Encoding', 'chunked')], b'zz\r\nabc\r\n0\r\n\r\n'))
    put_answer('chunk-longer', answer(200, [('Transfer-Encoding', 'chunked')], b'2\r\nabcd\r\n0\r\n\r\n'))
    put_answer('chunk-without-end', answer(200, [('Transfer-Encoding', 'chunked')], b'10\r\nabc'))
    put_answer('status-line-only', b'HTTP/1.1 200 OK\r\n')
    put_answer('line-too-long', b'HTTP/1.1 200 OK\r\nX-Long: ' + b'a' * 9000 + b'\r\n\r\n')


# ---------------------------------------------------------------- reader frames

def text(s):
    data = s.encode('utf-8')
    return struct.pack('>I', len(data)) + data


def frame_seeds():
    # The payload of one frame: a kind, then its values, each row value a tag
    # and its bytes (exchange/accessdb.h).
    table = b'T' + text('BETEG') + struct.pack('>I', 2) + text('NEV') + text('TAJ') + struct.pack('>q', 2)
    row = (b'R' + struct.pack('>I', 8)
           + b'S' + text('Őri Árpád')
           + b'I' + struct.pack('>q', 222222220)
           + b'D' + struct.pack('>d', 71.5)
           + b'N'
           + b'B' + b'\x01'
           + b'd' + struct.pack('>q', 2461025)
           + b't' + struct.pack('>q', 1765791000000)
           + b'Y' + struct.pack('>I', 3) + b'\x00\xff\x10')
    put(CORPUS, 'fuzz_accessframe', 'table', table)
    put(CORPUS, 'fuzz_accessframe', 'row', row)
    put(CORPUS, 'fuzz_accessframe', 'end', b'E')
    put(CORPUS, 'fuzz_accessframe', 'error', b'X' + text('nem olvasható'))
    # The frame that overflowed the stack when rows were QDataStream lists of
    # QVariants: a row whose value is a list in a list in a list ... (the
    # Qt 6.0 stream of QVariant lists); it is no frame now.
    def variant(kind, payload):
        return struct.pack('>IB', kind, 0) + payload
    qt_list, qt_string = 9, 10
    depth = 900
    nested = variant(qt_string, struct.pack('>I', 2) + 'x'.encode('utf-16-be'))
    head = b''.join(variant(qt_list, struct.pack('>I', 1)) for _ in range(depth))
    put(REPRODUCERS, 'fuzz_accessframe', 'nested-lists', b'R' + struct.pack('>I', 1) + head + nested)
    # A row that counts more values than a table can have, all of them null.
    put(REPRODUCERS, 'fuzz_accessframe', 'too-many-values', b'R' + struct.pack('>I', 0x7fffffff) + b'N' * 5000)


def main():
    for folder in (CORPUS, REPRODUCERS):
        shutil.rmtree(folder, ignore_errors=True)
    dbf_seeds()
    setupini_seeds()
    wsdl_seeds()
    reply_seeds()
    http_answer_seeds()
    frame_seeds()


if __name__ == '__main__':
    main()
