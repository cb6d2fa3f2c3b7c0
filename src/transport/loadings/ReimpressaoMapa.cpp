/*
 * Builds the searches behind the separation map reprint and checks a request before it reaches the
 * printing. Loadings are chosen by their history rows in `cars`, through one shared condition, as
 * well as by their current status. For the collection map, a typed formula is parsed, turned into
 * a range condition and run against the same listing the user sees, which gives a comma list of
 * codes. A single reprint first looks for an AT history row and then hands over to the registered
 * printout.
 */
#include "transport/loadings/ReimpressaoMapa.h"

#include "core/data/ConsultaSQL.h"
#include "core/text/ValoresSQL.h"
#include "core/validation/Documentos.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "transport/loadings/ImpressoesTransporte.h"

#include <QStringList>

namespace {

// The condition refers to `car` of the enclosing query. `status` is placed in the text unescaped,
// so callers must pass fixed codes and no typed text.
QString HistoricoCom(const QString &status)
{
    return QStringLiteral("exists (select 1 from cars where carscarcod = carcod and "
                          "carscarempparcod = carempparcod and carscarsta = '") +
           status + QStringLiteral("')");
}

// `chave` is the parameter of the code (or of the name's pattern).
QString SqlPedidos(const QString &condicao, bool porCodigo, const QString &chave)
{
    // Both forms share this part, so a code accepted by the lookup obeys the same company and
    // status conditions as the listing.
    const QString base = QStringLiteral("from pv join par on parcod = pvcliparcod where "
                                        "pvempparcod = :0 and ") +
                         condicao;
    if (porCodigo)
        return QStringLiteral("select pardes ") + base + QStringLiteral(" and pvcod = ") + chave;
    return QStringLiteral("select pvcod as \"Código\", pardes as \"Descrição\" ") + base +
           QStringLiteral(" and pardes ilike ") + chave + QStringLiteral(" order by pardes, pvcod");
}

} // namespace

QString TReimpressaoMapa::SqlBuscaCarregamentos(int empresa, const QString &statusHistorico)
{
    // Anything other than "FT" falls back to "MP", so the argument's own text never enters the
    // statement.
    const QString status =
        statusHistorico == QLatin1String("FT") ? QStringLiteral("FT") : QStringLiteral("MP");
    return QStringLiteral("select carcod,carempparcod,carsta from car where carempparcod = ") +
           QString::number(empresa) +
           QStringLiteral(" and cast(carcod as varchar(254)) like :0 and carsta not in ('EX', "
                          "'AT', 'EF') and ") +
           HistoricoCom(status) + QStringLiteral(" order by carcod desc");
}

QString TReimpressaoMapa::SqlPedidosMapeados(bool porCodigo)
{
    // A loading of 0 or less switches the loading condition off; 12 limits the orders to loading
    // 12. The key is :2 because :1 is taken by the loading.
    return SqlPedidos(QStringLiteral("pvsta in ('MP', 'AA') and (cast(:1 as integer) < 1 or "
                                     "pvcarcod = :1)"),
                      porCodigo, QStringLiteral(":2"));
}

QString TReimpressaoMapa::SqlPedidosFaturados(bool porCodigo)
{
    // With no loading to bind, the key moves up to :1, so the two screens bind different parameter
    // lists.
    return SqlPedidos(QStringLiteral("pvsta = 'FT'"), porCodigo, QStringLiteral(":1"));
}

bool TReimpressaoMapa::Expedido(int empresa, int carregamento)
{
    return RetornaValorSQL(QStringLiteral("select count(*) from cars where carscarempparcod = :0 "
                                          "and carscarcod = :1 and carscarsta = 'AT'"),
                           VarArrayOf({Variant(empresa), Variant(carregamento)}))
               .AsInteger() > 0;
}

QString TReimpressaoMapa::ArgumentoPedido(const QString &pedido)
{
    const QString p = pedido.trimmed();
    // Text that is no number converts to 0 and is treated like an empty field. " 007 " gives
    // "(7)".
    if (p.isEmpty() || p.toLongLong() == 0)
        return QString();
    return QLatin1Char('(') + QString::number(p.toLongLong()) + QLatin1Char(')');
}

QString TReimpressaoMapa::SqlListaColeta()
{
    // The case picks the status that takes a loading off the list: AT when `confportaria` is 'S',
    // EF for any other value, NULL or no configuration row.
    return QStringLiteral("select carcod as \"Código\", carsta as \"Status\" from car where "
                          "carempparcod = :0 and "
                          "carsta <> 'EX' and ") +
           HistoricoCom(QStringLiteral("FT")) +
           QStringLiteral(" and not exists (select 1 from cars where carscarcod = carcod and "
                          "carscarempparcod = carempparcod and carscarsta = case when "
                          "(select confportaria from conf where confempparcod = carempparcod) "
                          "= 'S' then 'AT' else 'EF' end) order by carcod desc");
}

QString TReimpressaoMapa::SqlListagemColeta(int empresa)
{
    // The inner :0 is the company, but the dialog binds its search text as :0. Writing the
    // company's number into the inner query first frees that placeholder for the outer one.
    return QStringLiteral("select * from (") +
           SqlListaColeta().replace(QStringLiteral(":0"), QString::number(empresa)) +
           QStringLiteral(") l where cast(\"Código\" as varchar(254)) like :0");
}

QString TReimpressaoMapa::CarregamentosColeta(int empresa, const QString &formula)
{
    if (formula.trimmed().isEmpty())
        throw Exception(TextoSemCarregamento);
    QStringList itens;
    // Only a correct formula gets past the switch, so `itens` is not used from a rejected one.
    switch (AnalisaFormula(formula, itens)) {
    case SituacaoFormula::Correta:
        break;
    case SituacaoFormula::Vazia:
        throw Exception(MensagemFormulaVazia);
    case SituacaoFormula::SintaxeIncorreta:
        throw Exception(MensagemFormulaIncorreta);
    }
    // The formula's condition is built from digits only (MontaCondicaoFaixas refuses anything
    // else), so ranges select the loadings the listing offers rather than reaching the map as
    // text it cannot read.
    return RetornaValorSQL(QStringLiteral("select coalesce(string_agg(carcod::text, ',' order by "
                                          "carcod), '') from (") +
                               SqlListaColeta() + QStringLiteral(") l (carcod, carsta) where ") +
                               MontaCondicaoFaixas(QStringLiteral("carcod"), itens),
                           Variant(empresa))
        .AsString();
}

void TReimpressaoMapa::Reimprimir(int empresa, int carregamento, const QString &pedidos)
{
    // Checked before the hand-over, because the printing also marks loadings and orders as mapped.
    if (Expedido(empresa, carregamento))
        throw Exception(TextoExpedido);
    ImprimeMapaSeparacaoCarregamentos(QString::number(carregamento), pedidos);
}
