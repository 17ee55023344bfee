'use strict';
// A loopback insurance-status service for the network tests, made with the
// soap package from TAJInfo.wsdl.
//
//   node server.js --user U --password P --replies replies.json
//                  [--tls-key key.pem --tls-cert cert.pem]
//
// Listens on 127.0.0.1 on a port the system chooses, then prints
// "LISTENING <port>". Every SOAP request is printed as one JSON line
// {"request": {"soapAction", "contentType", "xml"}} so that the test can read
// the exact envelope. Login and getTajInfo need a WS-Security UsernameToken
// with the given user and a PasswordText password (else the package answers
// a fault, HTTP 401). getTajInfo answers the record that replies.json holds
// for the TAJ; a record {"hang": true} is never answered, and one with
// "delayMs" is answered (without that field) after that many milliseconds.

const fs = require('fs');
const http = require('http');
const https = require('https');
const path = require('path');
const soap = require('soap');

const kPasswordText =
  'http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordText';

function option(name, fallback) {
  const i = process.argv.indexOf('--' + name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const user = option('user', '');
const password = option('password', '');
const replies = JSON.parse(fs.readFileSync(option('replies'), 'utf8'));
const tlsKey = option('tls-key');
const tlsCert = option('tls-cert');

function text(value) {
  if (value === undefined || value === null) return '';
  if (typeof value === 'object') return value.$value !== undefined ? String(value.$value) : '';
  return String(value);
}

function authenticate(security) {
  const token = security && security.UsernameToken;
  if (!token) return false;
  const pw = token.Password;
  // The Type attribute, under whatever prefix the client gave its namespace.
  const attributes = (pw && typeof pw === 'object' && pw.attributes) || {};
  const typeKey = Object.keys(attributes).find((k) => k === 'Type' || k.endsWith(':Type'));
  const type = typeKey ? attributes[typeKey] : undefined;
  return text(token.Username) === user && text(pw) === password && type === kPasswordText;
}

const service = {
  TAJInfo: {
    TAJInfoSoapHttpPort: {
      Login(args, callback) {
        callback(null, { result: 'OK' });
      },
      getTajInfo(args, callback) {
        const reply = replies[text(args.taj)];
        if (reply && reply.hang) return; // accepted, never answered
        if (reply && reply.delayMs) {
          const { delayMs, ...record } = reply;
          setTimeout(() => callback(null, { result: record }), delayMs);
          return;
        }
        callback(null, { result: reply || {} });
      },
    },
  },
};

const server = tlsKey
  ? https.createServer({ key: fs.readFileSync(tlsKey), cert: fs.readFileSync(tlsCert) })
  : http.createServer();
server.on('request', (req, res) => {
  if (!req.url.startsWith('/zudak/')) {
    res.statusCode = 404;
    res.end();
  }
});

server.listen(0, '127.0.0.1', () => {
  const port = server.address().port;
  const address = (tlsKey ? 'https' : 'http') + '://127.0.0.1:' + port;
  const wsdl = fs
    .readFileSync(path.join(__dirname, 'TAJInfo.wsdl'), 'utf8')
    .replace('location="ADDRESS', 'location="' + address);
  const soapServer = soap.listen(server, '/zudak/TAJInfoSoapHttpPort', service, wsdl, () => {
    process.stdout.write('LISTENING ' + port + '\n');
  });
  soapServer.authenticate = authenticate;
  soapServer.log = (type, data, req) => {
    if (type === 'received') {
      const request = {
        soapAction: req.headers.soapaction || '',
        contentType: req.headers['content-type'] || '',
        xml: data,
      };
      process.stdout.write(JSON.stringify({ request }) + '\n');
    }
  };
});

// Ends with the test: a closed standard input stops the server.
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
