/*
 * Describes the promoters' screen as data (captions, component names and SQL) and hands it to
 * TFormPapelForcaVendas, which does the work; the class itself adds no behaviour.
 */
#include "salesforce/FormProm.h"

QPointer<TFormProm> FormProm;

namespace {

TDesenhoPapelForcaVendas DesenhoProm()
{
    // The flags not set here stay false: no edits for the trade name or the web address, and
    // descriptions without the municipality.
    TDesenhoPapelForcaVendas d;
    d.NomeTela = QStringLiteral("FormProm");
    d.Titulo = QStringLiteral("Manutenção de Promotores");
    d.Banner = QStringLiteral("PROMOTORES [v20.11.16.01]");
    d.Tabela = QStringLiteral("prom");
    d.NomeQuery = QStringLiteral("QueryProm");
    d.NomeUpdate = QStringLiteral("USProm");
    d.NomeFonte = QStringLiteral("DsProm");
    d.SQLPapel = QStringLiteral("select * from prom where (promparcod = :0) ");
    d.CampoCodigo = "promparcod";
    d.CampoCategoria = "promcrcod";
    d.SQLListaMunicipio = QStringLiteral("select muncod,mundes,munufsigla,munclass from mun where "
                                         "mundes like :0 order by mundes");
    d.TituloListagem = QStringLiteral("Promotores");
    d.SQLListagem = QStringLiteral("select promparcod,pardes as Descrição from prom,par where "
                                   "promparcod=parcod order by pardes");
    d.SQLBusca = QStringLiteral("select promparcod,pardes as Descrição,parcnpjcpf as CPF from "
                                "prom,par where (promparcod=parcod) and (pardes like :0) order by "
                                "pardes");
    // One client row is enough to refuse the deletion, hence the limit 1; the second text is the
    // refusal's message.
    d.VerificacoesExclusao = {
        {QStringLiteral("select clipromparcod from cli where clipromparcod = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Promotor está sendo usado em Clientes!")}};
    d.ObjetoExclusao = QStringLiteral("o Promotor ");
    // Gives a single column, the category's description; a promoter without a matching category
    // still gives its row, with a null in it.
    d.SQLDescricoes = QStringLiteral(
        "Select (select crdes from cr where crcod=promcrcod) from prom where promparcod=:0");
    return d;
}

} // namespace

TFormProm::TFormProm(QWidget *parent) : TFormPapelForcaVendas(DesenhoProm(), parent) {}
