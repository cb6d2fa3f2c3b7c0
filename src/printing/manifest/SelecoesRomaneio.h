#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// What the delivery manifest and the daily billing report print alike.

// The four lines of a page header: the company and the page, the title and the time, the user,
// the "=" rule (137). A printer gets SO before the first three.
QStringList CabecalhoPaginaRomaneio(bool impressora, const QString &titulo, int pagina,
                                    const QDateTime &agora);

// The receivable instalments of a loading's standing invoices by collection type (`tctdoc`,
// `tcdes`, `cprpgv` the sum, `cprpg` the count): titles 'CRC', instalments not deleted ('D'),
// invoices not cancelled, of the operations `statusOperacao` selects (" and opnfsta …", or
// empty for all). Parameters: :0 the loading, :1 the company.
QString SqlCobrancasCarregamento(const QString &statusOperacao);
// The gross weight of the same invoices' items (`nfiqtde` × the packaging's gross weight).
QString SqlPesoBrutoCarregamento(const QString &statusOperacao);
