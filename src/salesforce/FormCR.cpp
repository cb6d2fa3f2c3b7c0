/*
 * Describes the maintenance of table cr in one configuration and hands it to TFormCategoria with
 * the sales data module's QueryCR and DsCR. The constructor adds the inputs for crsigla and crdesc
 * after the base has been built, as crdes is the one field the configuration names.
 */
#include "salesforce/FormCR.h"

#include "registrations/DMVen.h"

QPointer<TFormCR> FormCR;

namespace {

TFormCadastroVenda::TConfiguracao ConfiguracaoFormCR()
{
    TFormCadastroVenda::TConfiguracao c;
    c.Nome = QStringLiteral("FormCR");
    c.Caption = QStringLiteral("Manutenção de Categorias de R.C.A");
    c.Titulo = QStringLiteral("CATEGORIAS DE RCA");
    c.DicaListagem = QStringLiteral("Listagem de Categorias de R.C.A.");
    c.ContextoAjuda = 38;
    c.Campo = QStringLiteral("crdes");
    c.Rotulo = QStringLiteral("Descrição");
    c.TituloListagem = QStringLiteral("Categorias de R.C.A.");
    c.SQLListagem = QStringLiteral("select crcod,crdes from cr order by crdes");
    c.SQLBusca = QStringLiteral("select crcod, crdes from cr where crdes like :0 order by crdes");
    c.CampoFocoBusca = QStringLiteral("crdes");
    c.CampoDescricao = QStringLiteral("crdes");
    c.ObjetoExclusao = QStringLiteral("a Categoria");
    // The two guards match the category code alone, without a company filter, so a single rca or
    // crce row of whatever company the query can see is enough to refuse the deletion. Each has
    // its own message, which tells the user whether representatives or commissions still hold the
    // category.
    c.VerificacoesExclusao = {
        {QStringLiteral("select rcaparcod from rca where rcacrcod= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Esta categoria está sendo utilizada no cadastro de "
                        "R.C.A.!")},
        {QStringLiteral("select crcecrcod from crce where crcecrcod= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Esta categoria está sendo utilizada no cadastro de "
                        "Comissões!")}};
    return c;
}

} // namespace

TFormCR::TFormCR(QWidget *parent)
    : TFormCategoria(ConfiguracaoFormCR(), ObtemDMVen()->QueryCR, ObtemDMVen()->DsCR, parent)
{
    DBEdit2 = AdicionaCampo(QStringLiteral("DBEdit2"), QStringLiteral("Sigla"),
                            QStringLiteral("crsigla"), false);
    DBEdit3 = AdicionaCampo(QStringLiteral("DBEdit3"), QStringLiteral("Desconto"),
                            QStringLiteral("crdesc"), false);
}

TFormCR::~TFormCR() = default;
