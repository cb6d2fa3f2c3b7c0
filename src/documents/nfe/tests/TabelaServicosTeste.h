#pragma once

// The web-service address table of the NF-e tests: every address on the tax-authority mock of
// the tests (urlBase, such as TTaxAuthorityMock::Url("")).
//
// Sections, production and homologation alike: NFe_SP (paths "/ws/…"), NFe_RS delegating to
// NFe_SVRS ("/svrs/ws/…"), NFe_SVC-AN ("/svc-an/ws/…"), NFe_SVC-RS ("/svc-rs/ws/…"); NFCe_SP and
// NFCe_RS with the same services (NFCe_RS under "/rs/…") and the QR-code addresses:
//   URL-QRCode (and _1.00)  <base>/nfce/qrcode            RS: <base>/rs/nfce/qrcode?uf=RS
//   URL-QRCode_2.00         <base>/nfce/qrcode            RS: <base>/rs/nfce/qrcode?p=
//   URL-QRCode_3.00         <base>/nfce/qrcode3           RS: <base>/rs/nfce/qrcode3
//   URL-ConsultaNFCe_2.00/3.00  <base>/nfce/consulta      RS: <base>/rs/nfce/consulta

#include <QString>
#include <QStringList>

QStringList TabelaServicosNFeTeste(const QString &urlBase);
