/*
 * Upserts goal rows into one of two party tables whose names and columns come from a descriptor,
 * so a single routine serves both. The descriptor's column list drives the JSON keys, the typed
 * record that reads them back and the update list, and its order is the order of each row's
 * values. Two helpers work on single values: one parses typed text, the other applies a
 * percentage.
 */
#include "salesforce/MetaParceiro.h"

#include "core/data/Conexao.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

const TDesenhoMetaParceiro &DesenhoMetaCliente()
{
    // Built once, on first use. `VazioComoZero` is not given and stays false, so an empty target
    // is stored as NULL.
    static const TDesenhoMetaParceiro d = {QStringLiteral("meta_cliente"),
                                           QStringLiteral("mc_cliparcod"),
                                           {QStringLiteral("mc_valor"), QStringLiteral("mc_mix"),
                                            QStringLiteral("mc_bonus_valor"),
                                            QStringLiteral("mc_bonus_mix")},
                                           {QStringLiteral("mc_mix")}};
    return d;
}

const TDesenhoMetaParceiro &DesenhoMetaRCA()
{
    static const TDesenhoMetaParceiro d = {QStringLiteral("meta_rca"),
                                           QStringLiteral("mr_rcaparcod"),
                                           {QStringLiteral("mr_valor"), QStringLiteral("mr_mix"),
                                            QStringLiteral("mr_bonus_valor"),
                                            QStringLiteral("mr_bonus_mix")},
                                           {QStringLiteral("mr_mix")}};
    return d;
}

// Each code may appear once in `linhas`: PostgreSQL refuses an `on conflict do update` that would
// touch the same row twice, and the whole statement fails. The conflict clause also needs a unique
// index on the key column.
void GravaMetasParceiro(const TDesenhoMetaParceiro &desenho,
                        const QList<TLinhaMetaParceiro> &linhas, TDatabase *database)
{
    if (linhas.isEmpty())
        return;
    // The rows travel as one bound JSON value, read back as typed columns.
    QJsonArray dados;
    for (const TLinhaMetaParceiro &linha : linhas) {
        QJsonObject o;
        o.insert(desenho.Chave, linha.Codigo);
        for (int i = 0; i < desenho.Colunas.size(); ++i) {
            // A row with fewer values than columns counts as having empty targets at the end, and
            // these overwrite the stored ones.
            const Variant v = i < linha.Valores.size() ? linha.Valores[i] : Variant::Null();
            o.insert(desenho.Colunas[i],
                     VarIsNull(v) || VarIsEmpty(v)
                         ? (desenho.VazioComoZero ? QJsonValue(0) : QJsonValue())
                         : QJsonValue(v.AsFloat()));
        }
        dados.append(o);
    }
    // For `meta_cliente` this grows to "mc_cliparcod integer, mc_valor numeric(14,2), mc_mix
    // integer, …". A value such as 12.5 for an integer column makes the statement fail; it is not
    // rounded.
    QString tipos = desenho.Chave + QStringLiteral(" integer");
    QString atualiza;
    for (const QString &c : desenho.Colunas) {
        tipos += QStringLiteral(", ") + c +
                 (desenho.Inteiras.contains(c) ? QStringLiteral(" integer")
                                               : QStringLiteral(" numeric(14,2)"));
        atualiza += (atualiza.isEmpty() ? QString() : QStringLiteral(", ")) + c +
                    QStringLiteral(" = excluded.") + c;
    }
    const QString colunas = desenho.Chave + QStringLiteral(", ") + desenho.Colunas.join(u',');
    TQuery grava(database ? database : &dbvux());
    grava.SQL().SetText(QStringLiteral("insert into ") + desenho.Tabela + QStringLiteral(" (") +
                        colunas + QStringLiteral(") select ") + colunas +
                        QStringLiteral(" from json_to_recordset(cast(:0 as json)) as x(") + tipos +
                        QStringLiteral(") on conflict (") + desenho.Chave +
                        QStringLiteral(") do update set ") + atualiza);
    grava.Params()[0].SetAsString(
        QString::fromUtf8(QJsonDocument(dados).toJson(QJsonDocument::Compact)));
    grava.ExecSQL();
}

double ReajustaValorMeta(double valor, double percentual)
{
    if (percentual == 0)
        return valor;
    // A negative percentage lowers the value: 200 with -10 gives 200 × 0.9 = 180.
    return RoundTo(valor * (percentual / 100 + 1), -2);
}

bool LeValorMeta(const QString &texto, bool inteira, Variant &valor)
{
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        valor = Variant::Null();
        return true;
    }
    if (inteira) {
        int n = 0;
        if (!TryStrToInt(t, n))
            return false;
        valor = Variant(n);
        return true;
    }
    double d = 0;
    // `valor` is left untouched on failure. Infinity and NaN are refused even if the conversion
    // accepts them.
    if (!TryStrToFloat(t, d) || !std::isfinite(d))
        return false;
    valor = Variant(d);
    return true;
}
