#pragma once

#include <QString>

// Folders of the checkout and of the build that tests read. They are written at configure time
// into one small source of their own, so no other object carries the checkout's absolute path
// and a clone in another folder reuses the compiler cache for everything else.

// A file or folder of the checkout, from its path relative to the checkout's root.
QString CaminhoNoCheckout(const QString &relativo);
// The official NF-e schemas that scripts/install-deps extracts.
QString PastaSchemasNFeTeste();
// Our CT-e schemas as the build assembles them (beside the XML-DSig schema they import).
QString PastaSchemasCTeTeste();
// Where the test PKI (authorities, servers, A1 certificates) is made and kept.
QString PastaPkiTeste();
