/*
 * Fills one configuration with the texts, the SQL and the delete check of the screen and passes it
 * to TFormCadastroVenda together with the query and data source from ObtemDMVen(); the form adds
 * no handlers of its own.
 */
#include "registrations/FormPrac.h"

#include "registrations/DMVen.h"

QPointer<TFormPrac> FormPrac;

namespace {

TFormCadastroVenda::TConfiguracao ConfiguracaoFormPrac()
{
    TFormCadastroVenda::TConfiguracao c;
    c.Nome = QStringLiteral("FormPrac");
    c.Caption = QStringLiteral("Manutenção de Praças");
    c.DicaListagem = QStringLiteral("Listagem de Praças");
    c.ContextoAjuda = 60;
    c.Campo = QStringLiteral("pracdes");
    c.Rotulo = QStringLiteral("Descrição");
    c.TituloListagem = QStringLiteral("Praças");
    c.SQLListagem = QStringLiteral("select praccod,pracdes from prac order by pracdes");
    // Takes the same two columns in the same order as SQLListagem, with :0 as the pattern for
    // pracdes.
    c.SQLBusca =
        QStringLiteral("select praccod,pracdes from prac where pracdes like :0 order by pracdes");
    c.CampoFocoBusca = QStringLiteral("pracdes");
    c.CampoDescricao = QStringLiteral("pracdes");
    c.ObjetoExclusao = QStringLiteral("a Praça");
    // One loc row is enough to prove the place is in use, hence limit 1.
    c.VerificacoesExclusao = {
        {QStringLiteral("select locpraccod from loc where locpraccod = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Praça está sendo usada em Localidades!")}};
    return c;
}

} // namespace

TFormPrac::TFormPrac(QWidget *parent)
    : TFormCadastroVenda(ConfiguracaoFormPrac(), ObtemDMVen()->QueryPrac, ObtemDMVen()->dsPrac,
                         parent)
{
}

TFormPrac::~TFormPrac() = default;
