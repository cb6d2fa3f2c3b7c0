/*
 * Configures the service-channel screen on the shared sales data module, then extends the form
 * built by TFormCategoria with two date edits and an active flag. The flag is created by hand,
 * since it is a check box and not one of the edits AdicionaCampo returns.
 */
#include "crm/FormCanal_Atendimento.h"

#include "platform/ui/DBCheckBox.h"
#include "registrations/DMVen.h"

#include <QGridLayout>

QPointer<TFormCanal_Atendimento> FormCanal_Atendimento;

namespace {

TFormCadastroVenda::TConfiguracao ConfiguracaoFormCanal_Atendimento()
{
    TFormCadastroVenda::TConfiguracao c;
    c.Nome = QStringLiteral("FormCanal_Atendimento");
    c.Caption = QStringLiteral("Manutenção de Canais de Atendimento");
    c.Titulo = QStringLiteral("CANAL DE ATENDIMENTO");
    c.DicaListagem = QStringLiteral("Listagem de Canal de Atendimento");
    c.ContextoAjuda = 38;
    c.Campo = QStringLiteral("ca_des");
    c.Rotulo = QStringLiteral("Descrição");
    c.TituloListagem = QStringLiteral("Canal de Atendimento");
    c.SQLListagem = QStringLiteral("select ca_cod,ca_des from canal_atendimento order by ca_des");
    c.SQLBusca = QStringLiteral(
        "select ca_cod,ca_des from canal_atendimento where ca_des like :0 order by ca_des");
    c.CampoFocoBusca = QStringLiteral("ca_des");
    c.CampoDescricao = QStringLiteral("ca_des");
    c.ObjetoExclusao = QStringLiteral("o Canal");
    c.ExclusaoMostraFalha = false; // ConfirmaExcluiRegistro
    return c;
}

} // namespace

// The base receives the dataset and data source from ObtemDMVen, so that module has to be
// obtainable before the form is created.
TFormCanal_Atendimento::TFormCanal_Atendimento(QWidget *parent)
    : TFormCategoria(ConfiguracaoFormCanal_Atendimento(), ObtemDMVen()->QCanal_Atendimento,
                     ObtemDMVen()->DSCanal_Atendimento, parent)
{
    // "Data de Vinculação": its start and end.
    DBEditInicio = AdicionaCampo(QStringLiteral("DBEditInicio"), QStringLiteral("Início"),
                                 QStringLiteral("ca_dt_vinc_inicio"), false);
    DBEditFim = AdicionaCampo(QStringLiteral("DBEditFim"), QStringLiteral("Fim"),
                              QStringLiteral("ca_dt_vinc_final"), false);
    // Shares the parent of DBEdit1 so that it sits in the same container as the other fields.
    DBCheckBoxAtivo = new TDBCheckBox(DBEdit1->parentWidget());
    DBCheckBoxAtivo->SetName(QStringLiteral("DBCheckBoxAtivo"));
    DBCheckBoxAtivo->SetCaption(QStringLiteral("Ativo"));
    DBCheckBoxAtivo->SetDataSource(Fonte());
    DBCheckBoxAtivo->SetDataField(QStringLiteral("ca_ativo"));
    // The column holds a letter, not a boolean: ticking stores S and clearing stores N.
    DBCheckBoxAtivo->SetValueChecked(QStringLiteral("S"));
    DBCheckBoxAtivo->SetValueUnchecked(QStringLiteral("N"));
    // Grid rows count from 0, so rowCount is the first row not yet used: with rows 0 to 3 taken it
    // is 4. Adding the box after the edits therefore puts it below them.
    Grade()->addWidget(DBCheckBoxAtivo, Grade()->rowCount(), 1);
}

TFormCanal_Atendimento::~TFormCanal_Atendimento() = default;
