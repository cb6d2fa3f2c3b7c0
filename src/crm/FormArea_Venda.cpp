/*
 * Describes the sales-area screen as a configuration of texts and queries and hands it, with the
 * shared sales data module's dataset and data source, to TFormCategoria. The screen adds no
 * behaviour of its own.
 */
#include "crm/FormArea_Venda.h"

#include "registrations/DMVen.h"

// A QPointer turns null when the form is destroyed, so it can be tested before use.
QPointer<TFormArea_Venda> FormArea_Venda;

namespace {

TFormCadastroVenda::TConfiguracao ConfiguracaoFormArea_Venda()
{
    TFormCadastroVenda::TConfiguracao c;
    c.Nome = QStringLiteral("FormArea_Venda");
    c.Caption = QStringLiteral("Manutenção de Área de Venda");
    c.Titulo = QStringLiteral("ÁREA DE VENDA");
    c.DicaListagem = QStringLiteral("Listagem de Áreas de Venda");
    c.ContextoAjuda = 38;
    c.Campo = QStringLiteral("av_descricao");
    c.Rotulo = QStringLiteral("Descrição");
    c.TituloListagem = QStringLiteral("Áreas de Venda");
    c.SQLListagem =
        QStringLiteral("select av_codigo,av_descricao from area_venda order by av_descricao");
    // The search text is bound as the like pattern, not joined into the statement.
    c.SQLBusca = QStringLiteral("select av_codigo, av_descricao from area_venda "
                                "where av_descricao like :0 order by av_descricao");
    c.CampoFocoBusca = QStringLiteral("av_descricao");
    c.CampoDescricao = QStringLiteral("av_descricao");
    c.ObjetoExclusao = QStringLiteral("a Área de Venda");
    // Pairs a query that finds a client using the area with the text that refuses the deletion; a
    // further table that refers to areas needs its own pair here.
    c.VerificacoesExclusao = {
        {QStringLiteral("select cli_av_codigo from cli where cli_av_codigo=:0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Área de Venda está sendo utilizada em Cliente!")}};
    return c;
}

} // namespace

TFormArea_Venda::TFormArea_Venda(QWidget *parent)
    : TFormCategoria(ConfiguracaoFormArea_Venda(), ObtemDMVen()->QueryArea_Venda,
                     ObtemDMVen()->DsArea_Venda, parent)
{
}

TFormArea_Venda::~TFormArea_Venda() = default;
