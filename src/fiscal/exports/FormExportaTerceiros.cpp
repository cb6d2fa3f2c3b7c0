/*
 * Builds a small screen with two dates and one button that turns the chosen period into a text
 * file and opens it. FormShow puts the server's day in both dates, and the button handler later
 * reads them and passes them, with the target path, to the static generator. The handler ends in a
 * success message or, when a standard exception is caught, in a warning. The help address is put
 * together apart from this, from the connection's server name and a port read from the database.
 */
#include "fiscal/exports/FormExportaTerceiros.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/system/Arquivos.h"
#include "fiscal/ControlesTelaFiscal.h"
#include "fiscal/exports/GeradorTerceiros.h"
#include "platform/rtl/Variant.h"
#include "platform/system/Processes.h"
#include "platform/ui/Button.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "shell/ConexaoDados.h"

#include <QDir>
#include <QGridLayout>
#include <QVBoxLayout>

// As a QPointer it turns null by itself once the screen is deleted, so a test for null is enough
// to know whether the screen exists.
QPointer<TFormExportaTerceiros> FormExportaTerceiros;

TFormExportaTerceiros::TFormExportaTerceiros(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormExportaTerceiros"));
    SetCaption(QStringLiteral("Ambiente Contábil"));
    SetKeyPreview(true);
    resize(420, 260);
    ToolBar1 = CriaBarraBotoes(this);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("Ambiente Contábil"));
    AdicionaBarraTopo(PanelTitulo);
    tbAjuda->OnClick = {this, &TFormExportaTerceiros::tbAjudaClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    PageControl1 = CriaPaginasTela(Cliente());
    TabTerceiros = PageControl1->AddPage(QStringLiteral("Terceiros"));
    TabTerceiros->setObjectName(QStringLiteral("TabTerceiros"));
    auto *aba = new QVBoxLayout(TabTerceiros);
    auto *periodo = new TGroupBox(QStringLiteral("Período"), TabTerceiros);
    periodo->setObjectName(QStringLiteral("GroupBoxPeriodo"));
    auto *grade = new QGridLayout(periodo);
    grade->setColumnStretch(2, 1);
    dtpi = ControleRotulado<TDateTimePicker>(periodo, grade, 0, "dtpi", "De");
    dtpf = ControleRotulado<TDateTimePicker>(periodo, grade, 1, "dtpf", "Até");
    for (TDateTimePicker *d : {dtpi, dtpf})
        d->SetFormat(QStringLiteral("dd/MM/yyyy"));
    aba->addWidget(periodo);
    bbSelQui = new TBitBtn(QStringLiteral("Gerar"), TabTerceiros);
    bbSelQui->SetName(QStringLiteral("bbSelQui"));
    bbSelQui->OnClick = {this, &TFormExportaTerceiros::bbSelQuiClick};
    aba->addWidget(bbSelQui, 0, Qt::AlignLeft);
    aba->addStretch(1);
}

TFormExportaTerceiros::~TFormExportaTerceiros()
{
    // Cleared only when it still refers to this instance, so destroying a second screen leaves the
    // pointer to the first one intact. Doing it here drops the reference before the base classes
    // are torn down.
    if (FormExportaTerceiros == this)
        FormExportaTerceiros = nullptr;
}

void TFormExportaTerceiros::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // Read once for both fields, so they cannot fall on different days around midnight. Dates
    // chosen earlier are replaced whenever this handler runs.
    const QDateTime agora = DataHoraServidor();
    dtpi->SetDateTime(agora);
    dtpf->SetDateTime(agora);
}

void TFormExportaTerceiros::bbSelQuiClick(QObject *)
{
    // Taken once, so the generator, the opening of the file and the success message use the same
    // path. It stands before the try: an exception here is not turned into the warning below.
    const QString caminho = TGeradorTerceiros::CaminhoArquivo();
    try {
        // Lives only inside the try block: it is destroyed before either message box appears, on
        // success and on an exception alike.
        TAguardeEscopo aguarde(2);
        TGeradorTerceiros::GeraArquivo(dtpi->Date(), dtpf->Date(), caminho);
        // Reached only when GeraArquivo returned without throwing.
        OpenDocument(caminho);
    } catch (const std::exception &) {
        MostraMensagem(QStringLiteral("Ocorreu erro na geração do arquivo."), MENS_ADVERTENCIA);
        // Without this return the success message would follow the warning.
        return;
    }
    MostraMensagem(QStringLiteral("Arquivo gerado com sucesso em ") +
                       QDir::toNativeSeparators(caminho),
                   MENS_INFORMACAO);
}

QString TFormExportaTerceiros::EnderecoAjuda()
{
    // The company code is bound to ":0". Blanks around the value are trimmed, so a port of blanks
    // only counts as no port.
    const QString porta =
        RetornaValorSQL(QStringLiteral("select confwebporta from conf where confempparcod=:0"),
                        Variant(Sessao.CodigoEmpresa))
            .AsString()
            .trimmed();
    QString endereco = DadosConexao().Servidor;
    // The colon is added only together with a port: " 8080 " is trimmed and becomes ":8080" after
    // the server name, while an empty port leaves the server name as it is.
    if (!porta.isEmpty())
        endereco += QLatin1Char(':') + porta;
    return endereco + QStringLiteral("/help/ambiente_contabil.php");
}

void TFormExportaTerceiros::tbAjudaClick(QObject *)
{
    AbreLinkExterno(EnderecoAjuda(), QStringLiteral("H"));
}
