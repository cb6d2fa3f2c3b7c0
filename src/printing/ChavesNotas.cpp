/*
 * Builds one SQL condition that matches any of several invoices, four bound parameters to a key,
 * so that the values never enter the text itself.
 */
#include "printing/ChavesNotas.h"

#include "sales/FaturamentoPVVarejo.h"

#include <QStringList>

QString CondicaoChavesNotas(const std::vector<TChaveNotaPV> &notas, int empresa,
                            QList<Variant> &valores)
{
    QStringList chaves;
    for (const TChaveNotaPV &nota : notas) {
        // Taken before this key's values are appended: with two values already present, the first
        // key uses :2 to :5 and the next :6 to :9.
        const int i = int(valores.size());
        chaves << QStringLiteral("(nfnum = :%1 and nfserie = :%2 and nfparcod = :%3 and "
                                 "nfempparcod = :%4)")
                      .arg(i)
                      .arg(i + 1)
                      .arg(i + 2)
                      .arg(i + 3);
        valores << Variant(nota.Numero) << Variant(nota.Serie) << Variant(nota.Parceiro)
                << Variant(nota.Empresa > 0 ? nota.Empresa : empresa);
    }
    return QStringLiteral("(") + chaves.join(QStringLiteral(" or ")) + QStringLiteral(")");
}
