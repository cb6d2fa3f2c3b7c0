/*
 * Builds a settings dialog over one database row and writes that row back. The constructor opens
 * the row through DMConfCTe and puts it in insert or edit mode before the controls are created, so
 * the data-bound ones write into a row that already accepts changes. The environment combo is not
 * bound to the data source: the constructor translates the stored number into a list position, and
 * Salvar translates the position back before posting. These two translations and the order of the
 * combo's items must stay in step.
 */
#include "transport/cte/FormCTeConfig.h"

#include "transport/cte/DMCTe.h"

#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/system/Arquivos.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

TFormCTeConfig::TFormCTeConfig(QWidget *parent)
    : TForm(parent), DMConfCTe(std::make_unique<TDMConfCTe>())
{
    setObjectName(QStringLiteral("FormCTeConfig"));
    SetCaption(QStringLiteral("Configurações de CTe"));
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    resize(520, 360);

    TQuery &q = *DMConfCTe->QConfCTe;
    // The query is opened for the session's company before the emptiness test. Append or Edit then
    // leaves the row in an editing state for as long as the dialog is open, so closing without
    // Salvar leaves the edits unposted.
    DMConfCTe->Abrir(Sessao.CodigoEmpresa);
    if (q.IsEmpty())
        q.Append();
    else
        q.Edit();
    TDataSource *ds = DMConfCTe->DsConfCTe;

    auto *layout = new QVBoxLayout(this);
    PageControl1 = new TPageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);

    TabDiretorios = new TTabSheet(PageControl1);
    TabDiretorios->setObjectName(QStringLiteral("TabDiretorios"));
    TabDiretorios->SetCaption(QStringLiteral("Diretórios/Arquivos"));
    auto *gradeDir = new QGridLayout(TabDiretorios);
    DBEditXml = NovoDBEdit(TabDiretorios, "DBEditXml", ds, "confcte_dir_arq_xml", 100, 380);
    BtnDiretorioXml = new TSpeedButton(TabDiretorios);
    BtnDiretorioXml->setObjectName(QStringLiteral("BtnDiretorioXml"));
    BtnDiretorioXml->setText(QStringLiteral("..."));
    BtnDiretorioXml->OnClick = [this](QObject *) { SelecionaDiretorio(DBEditXml); };
    gradeDir->addWidget(new TLabel(QStringLiteral("Arquivos Xml"), TabDiretorios), 0, 0);
    gradeDir->addWidget(DBEditXml, 1, 0);
    gradeDir->addWidget(BtnDiretorioXml, 1, 1);
    gradeDir->setRowStretch(2, 1);
    // Row 2 and column 2 hold no widget; they absorb the spare space and keep the field and its
    // button at the top left.
    gradeDir->setColumnStretch(2, 1);

    TabCertificados = new TTabSheet(PageControl1);
    TabCertificados->setObjectName(QStringLiteral("TabCertificados"));
    TabCertificados->SetCaption(QStringLiteral("Certificados"));
    auto *colunaCert = new QVBoxLayout(TabCertificados);
    GroupCertificado = new TGroupBox(QStringLiteral("Certificado"), TabCertificados);
    GroupCertificado->setObjectName(QStringLiteral("GroupCertificado"));
    auto *gradeCert = new QGridLayout(GroupCertificado);
    DBEditNumeroSerie =
        NovoDBEdit(GroupCertificado, "DBEditNumeroSerie", ds, "confcte_cert_num_serie", 50, 300);
    // The guidance's line breaks are carriage returns; the label breaks on line feeds.
    LabelOrientacao = new TLabel(
        QStringLiteral("Informe o número de série do certificado\rDisponível no Internet "
                       "Explorer no menu\rFerramentas - Opções da Internet - Conteúdo "
                       "\rCertificados - Exibir - Detalhes - Número do certificado\rÉ necessario "
                       "retirar os espaços em branco \re as letras para maiúsculo")
            .replace(u'\r', u'\n'),
        GroupCertificado);
    LabelOrientacao->setObjectName(QStringLiteral("LabelOrientacao"));
    gradeCert->addWidget(new TLabel(QStringLiteral("Número de Série"), GroupCertificado), 0, 0);
    gradeCert->addWidget(DBEditNumeroSerie, 1, 0);
    gradeCert->addWidget(LabelOrientacao, 2, 0);
    colunaCert->addWidget(GroupCertificado);

    GroupWebService = new TGroupBox(QStringLiteral("WebService"), TabCertificados);
    GroupWebService->setObjectName(QStringLiteral("GroupWebService"));
    auto *gradeWs = new QGridLayout(GroupWebService);
    CbAmbiente = new TComboBox(GroupWebService);
    CbAmbiente->setObjectName(QStringLiteral("CbAmbiente"));
    // As a drop-down list the combo takes no typed text, so its index is 0, 1 or -1, the cases
    // Salvar has to deal with.
    CbAmbiente->SetStyle(csDropDownList);
    CbAmbiente->setFixedWidth(140);
    CbAmbiente->Items().SetText(QStringLiteral("Producão\nHomologação"));
    const int ambiente = q.FieldByName(QStringLiteral("confcte_ambiente")).AsInteger();
    // Stored 1 selects item 0 and stored 2 selects item 1. Any other number, such as 0, selects
    // nothing, so the user sees that no environment has been chosen yet.
    CbAmbiente->SetItemIndex(ambiente == 1 ? 0 : ambiente == 2 ? 1 : -1);
    CbUF = new TDBComboBox(GroupWebService);
    CbUF->setObjectName(QStringLiteral("CbUF"));
    CbUF->SetStyle(csDropDownList);
    CbUF->setFixedWidth(70);
    CbUF->Items().SetText(QStringLiteral("AC\nAL\nAP\nAM\nBA\nCE\nDF\nES\nGO\nMA\nMT\nMS\nMG\nPA\n"
                                         "PB\nPR\nPE\nPI\nRJ\nRN\nRS\nRO\nRR\nSC\nSP\nSE\nTO"));
    // Unlike CbAmbiente, this combo is tied to its field, so the chosen abbreviation is stored as
    // text and Salvar needs no code for it.
    CbUF->SetDataSource(ds);
    CbUF->SetDataField(QStringLiteral("confcte_nfe_uf"));
    gradeWs->addWidget(
        new TLabel(QStringLiteral("Selecione o Ambiente de Destino:"), GroupWebService), 0, 0);
    gradeWs->addWidget(CbAmbiente, 0, 1);
    gradeWs->addWidget(new TLabel(QStringLiteral("Selecione UF de Destino:"), GroupWebService), 1,
                       0);
    gradeWs->addWidget(CbUF, 1, 1);
    gradeWs->setColumnStretch(2, 1);
    colunaCert->addWidget(GroupWebService);
    colunaCert->addStretch(1);

    PageControl1->SetActivePage(TabDiretorios);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    BtnSalvar = new TBitBtn(QStringLiteral("&Salvar"), this);
    BtnSalvar->setObjectName(QStringLiteral("BtnSalvar"));
    BtnCancelar = new TBitBtn(QStringLiteral("&Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    BtnCancelar->SetModalResult(mrCancel);
    botoes->addWidget(BtnSalvar);
    botoes->addWidget(BtnCancelar);
    layout->addLayout(botoes);

    BtnSalvar->OnClick = [this](QObject *) { Salvar(); };
    BtnCancelar->OnClick = [this](QObject *) { Close(); };
    OnKeyDown = [this](QObject *s, int &k, TShiftState sh) { FormKeyDown(s, k, sh); };
}

// Defined here because the header only forward-declares TDMConfCTe, and the unique_ptr needs the
// complete type to delete it.
TFormCTeConfig::~TFormCTeConfig() = default;

void TFormCTeConfig::Salvar()
{
    TQuery &q = *DMConfCTe->QConfCTe;
    try {
        // Field values can be set only while the row is in insert or edit mode, so the mode is
        // restored if something has ended it.
        if (!q.EmEdicao())
            q.Edit();
        TField &ambiente = q.FieldByName(QStringLiteral("confcte_ambiente"));
        // Reverse of the constructor's mapping: item 1 writes 2. With no item selected (-1)
        // neither branch runs and the field keeps the value it had.
        if (CbAmbiente->ItemIndex() == 0)
            ambiente.SetAsInteger(1);
        else if (CbAmbiente->ItemIndex() == 1)
            ambiente.SetAsInteger(2);
        // Post moves the edits into the dataset, ApplyUpdates sends them to the database and
        // CommitUpdates clears the pending changes. The order matters, since each step works on
        // the result of the one before.
        q.Post();
        q.ApplyUpdates();
        q.CommitUpdates();
    } catch (const Exception &e) {
        // If Post succeeded and ApplyUpdates then failed, the row has left editing; reopening it
        // lets the user correct the value and save again. If Post itself failed, the row may still
        // be in editing and is left as it is.
        if (!q.EmEdicao())
            q.Edit();
        MostraMensagem(e.Message(), 4);
        return;
    }
    SetModalResult(mrOk);
    Close();
}

void TFormCTeConfig::FormKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_ESCAPE) {
        // Zeroing the key marks it as handled, so Esc is not processed again after the form
        // closes.
        key = 0;
        SetModalResult(mrCancel);
        Close();
    }
}
