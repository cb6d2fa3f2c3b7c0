#include "registrations/FormPrac.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "registrations/DMVen.h"

QPointer<TFormPrac> FormPrac;

namespace {

TFormCadastroVenda::TConfiguracao ConfiguracaoFormPrac()
{
    TFormCadastroVenda::TConfiguracao c;
    c.Nome = QStringLiteral("FormPrac");
    c.Caption = QStringLiteral("Manutenção de Praças");
    c.HintListagem = QStringLiteral("Listagem de Praças");
    c.ContextoAjuda = 60;
    c.Campo = QStringLiteral("pracdes");
    c.Rotulo = QStringLiteral("Descrição");
    c.TituloListagem = QStringLiteral("Praças");
    c.SQLListagem = QStringLiteral("select praccod,pracdes from prac order by pracdes");
    c.SQLBusca =
        QStringLiteral("select praccod,pracdes from prac where pracdes like :0 order by pracdes");
    c.CampoBusca = QStringLiteral("pracdes");
    return c;
}

} // namespace

TFormPrac::TFormPrac(QWidget *parent)
    : TFormCadastroVenda(ConfiguracaoFormPrac(), ObtemDMVen()->QueryPrac, ObtemDMVen()->dsPrac,
                         parent)
{
    DBEdit1->SetCharCase(ecUpperCase);
}

TFormPrac::~TFormPrac() = default;

void TFormPrac::tbExcluirClick(QObject *)
{
    if (ExclusaoRejeitada(
            QStringLiteral("select locpraccod from loc where locpraccod = :0 limit 1"),
            QStringLiteral("Exclusão Rejeitada. Praça está sendo usada em Localidades!")))
        return;
    ExcluiConfirmando(Query()->FieldByName(QStringLiteral("pracdes")).AsString(),
                      QStringLiteral("a Praça"));
}
