/*
 * Describes the maintenance of table ce in one configuration (texts, listing and search
 * statements, deletion guards) and hands it to TFormCategoria with the sales data module's QueryCE
 * and DsCE. The constructor then adds the cesigla input beside the cedes one that the
 * configuration names.
 */
#include "salesforce/FormCE.h"

#include "registrations/DMVen.h"

QPointer<TFormCE> FormCE;

namespace {

TFormCadastroVenda::TConfiguracao ConfiguracaoFormCE()
{
    // The guards' company is the session's, as the connection carries it.
    const QString empresa =
        QStringLiteral("cast(nullif(current_setting('orvalek.empresa', true), '') as integer)");
    TFormCadastroVenda::TConfiguracao c;
    c.Nome = QStringLiteral("FormCE");
    c.Caption = QStringLiteral("Manutenção de Categorias de Comissões dos Produtos");
    c.Titulo = QStringLiteral("Categorias de Comissões de Produto");
    c.DicaListagem = QStringLiteral("Listagem de Categorias de Estoque");
    c.ContextoAjuda = 38;
    c.Campo = QStringLiteral("cedes");
    c.Rotulo = QStringLiteral("Descrição");
    c.TituloListagem = QStringLiteral("Categorias de Estoque");
    c.SQLListagem = QStringLiteral("select cecod,cedes from ce order by cedes");
    c.SQLBusca =
        QStringLiteral("select cecod, cedes, cesigla from ce where cedes like :0 order by cedes");
    c.CampoFocoBusca = QStringLiteral("cedes");
    c.CampoDescricao = QStringLiteral("cedes");
    c.ObjetoExclusao = QStringLiteral("a Categoria");
    const QString usada = QStringLiteral("Exclusão Rejeitada. Esta categoria está sendo utilizada "
                                         "no cadastro de ");
    // Each guard pairs a query, with the category code as :0, with the message that refuses the
    // deletion; one row is proof enough of use, hence limit 1. The company is an SQL expression
    // worked out by the server, so it takes no parameter. nullif turns an empty setting into NULL,
    // which the cast accepts where an empty text would raise an error.
    c.VerificacoesExclusao = {
        {QStringLiteral("select estprocod from est where estcecod=:0 and estempparcod=") + empresa +
             QStringLiteral(" limit 1"),
         usada + QStringLiteral("Produtos!")},
        {QStringLiteral("select crcececod from crce where crcececod=:0 and crceempparcod=") +
             empresa + QStringLiteral(" limit 1"),
         usada + QStringLiteral("Produtos!")}};
    return c;
}

} // namespace

TFormCE::TFormCE(QWidget *parent)
    : TFormCategoria(ConfiguracaoFormCE(), ObtemDMVen()->QueryCE, ObtemDMVen()->DsCE, parent)
{
    DBEdit2 = AdicionaCampo(QStringLiteral("DBEdit2"), QStringLiteral("Sigla"),
                            QStringLiteral("cesigla"), true);
}

TFormCE::~TFormCE() = default;
