/*
 * Describes the supervisor screen as data and leaves the work to TFormPapelForcaVendas: DesenhoSup
 * fills one structure with the table, key, queries, texts and deletion checks, and the constructor
 * passes it to the base class. Changing the screen here means changing those values, and the key
 * column named in the queries must stay in step with CampoCodigo.
 */
#include "salesforce/FormSup.h"

QPointer<TFormSup> FormSup;

namespace {

TDesenhoPapelForcaVendas DesenhoSup()
{
    TDesenhoPapelForcaVendas d;
    d.NomeTela = QStringLiteral("FormSup");
    d.Titulo = QStringLiteral("Manutenção de Supervisores");
    d.Banner = QStringLiteral("SUPERVISORES [v26.08.06.4]");
    d.Tabela = QStringLiteral("supervisor");
    d.NomeQuery = QStringLiteral("QuerySupervisor");
    d.NomeUpdate = QStringLiteral("USSupervisor");
    d.NomeFonte = QStringLiteral("DSSupervisor");
    d.SQLPapel = QStringLiteral("select * from supervisor where supparcod = :0");
    d.CampoCodigo = "supparcod";
    d.CampoCategoria = "supcrcod";
    d.SQLListaMunicipio = QStringLiteral(
        "select muncod,mundes,munufsigla from mun where mundes like :0 order by mundes");
    d.TituloListagem = QStringLiteral("Supervisores ");
    d.SQLListagem = QStringLiteral(
        "select supparcod as Codigo,pardes as Descrição,parcel as Celular,parfone as "
        "Residencia,parfax as Fax from supervisor join par on parsit='A' and supparcod=parcod "
        "order by pardes");
    d.SQLBusca = QStringLiteral("select supparcod,pardes as Descrição,parcnpjcpf as CPF from "
                                "supervisor join par on supparcod = parcod and (pardes like :0) "
                                "order by pardes");
    // Each entry pairs a query, with the supervisor's code in :0, with the message for the case
    // where it finds a row; limit 1 stops at the first use found.
    d.VerificacoesExclusao = {
        {QStringLiteral("select rcasupparcod from rca where rcasupparcod = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Supervisor está sendo usado em R.C.A.!")},
        {QStringLiteral(
             "select nfsupparcod from nf where nfsupparcod = :0 and nfsta<> 'EX' limit 1"),
         QStringLiteral("Exclusão Rejeitada. Supervisor está sendo usado em Notas Fiscais!")},
        {QStringLiteral(
             "select pvsupparcod from pv where pvsupparcod = :0 and pvsta <> 'EX' limit 1"),
         QStringLiteral("Exclusão Rejeitada. Supervisor está sendo usado em Pedido de Venda!")}};
    d.ObjetoExclusao = QStringLiteral("o Representante Comercial de Venda");
    d.EditFantasia = true;
    d.EditWWW = true;
    d.DescricoesComMunicipio = true;
    // The scalar subselects give null for a missing municipality or category, where inner joins
    // would drop the row; the order is town, state, category.
    d.SQLDescricoes = QStringLiteral(
        "select (select mundes from mun where muncod = parmuncod), (select munufsigla from mun "
        "where muncod = parmuncod), (select crdes from cr where crcod = supcrcod) from "
        "supervisor join par on parcod = supparcod where supparcod = :0");
    return d;
}

} // namespace

// DesenhoSup is a free function because it runs before the base class is constructed, when no
// member may be used yet.
TFormSup::TFormSup(QWidget *parent) : TFormPapelForcaVendas(DesenhoSup(), parent) {}
