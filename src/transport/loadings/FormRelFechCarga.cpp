/*
 * Takes a formula of loadings, typed or extended from a listing, and hands it to the closing
 * report. The constructor builds the toolbar and the single input field, EditCar, which is the
 * only state the two click handlers share. Printing blocks the whole form while it runs and writes
 * the formula back to the field afterwards, whether it succeeded or not.
 */
#include "transport/loadings/FormRelFechCarga.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/listings/Listagens.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "transport/loadings/ReimpressaoMapa.h"
#include "transport/loadings/RelatorioFechamentoCarga.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormRelFechCarga> FormRelFechCarga;

TFormRelFechCarga::TFormRelFechCarga(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormRelFechCarga"));
    SetCaption(QStringLiteral("Imprimir Relatório de Fechamento de Carga"));
    SetKeyPreview(true);
    resize(620, 220);

    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("FECHAMENTO DE CARGA");
    c.Botoes = bcAjuda | bcSair;
    c.PainelCodigo = pcNenhum;
    c.ContextoAjuda = 125;
    c.LigaEstado = false;
    c.LigaCodigo = false;
    // This comes before the print button is added, since the button goes onto ToolBar1, which
    // nothing else here sets up.
    new TControladorCadastro(this, c);
    tbImprimir = ToolBar1->AddButton(QStringLiteral("tbImprimir"), QStringLiteral("Imprimir"));
    tbImprimir->SetHint(QStringLiteral("Imprime os Romaneios de Entrega"));
    tbImprimir->OnClick = {this, [this](QObject *s) { tbImprimirClick(s); }};

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(6, 6, 6, 6);
    auto *linha = new QHBoxLayout;
    linha->addWidget(new TLabel(QStringLiteral("Carregamentos:"), Cliente()));
    EditCar = new TEdit(Cliente());
    EditCar->SetName(QStringLiteral("EditCar"));
    EditCar->SetMaxLength(255);
    // Space opens the listing instead of entering a blank; clearing the key keeps it out of the
    // formula.
    EditCar->OnKeyPress = [this](QObject *, QChar &key) {
        if (key == QLatin1Char(' ')) {
            key = QChar();
            bbLCarClick(bbLCar);
            return;
        }
        FiltraTeclaFormula(key);
    };
    linha->addWidget(EditCar, 1);
    bbLCar = new TSpeedButton(Cliente());
    bbLCar->SetName(QStringLiteral("bbLCar"));
    bbLCar->SetCaption(QStringLiteral("..."));
    bbLCar->SetHint(QStringLiteral("Listagem de Carregamentos"));
    bbLCar->OnClick = {this, [this](QObject *s) { bbLCarClick(s); }};
    linha->addWidget(bbLCar);
    v->addLayout(linha);
    v->addWidget(new TLabel(QStringLiteral("Separe com ponto-e-vírgula os números e/ou "
                                           "intervalos a serem impressos. Ex.: ?-4; 6; 12-20; "
                                           "25-?"),
                            Cliente()));
    v->addWidget(new TLabel(QStringLiteral("Assim o sistema selecionará os menores que 4, igual a "
                                           "6, entre 12 e 20 e os maiores que 25."),
                            Cliente()));
    v->addStretch(1);
}

TFormRelFechCarga::~TFormRelFechCarga() = default;

void TFormRelFechCarga::bbLCarClick(QObject *)
{
    // The same loadings as the collection map's listing; the code goes to the formula's end.
    TEdit escolha(this);
    // A temporary field takes the choice so that the listing does not replace the formula; it is
    // destroyed when the method returns.
    escolha.hide();
    if (!MostraListagemSemDataSource({&escolha}, true, true, false,
                                     TReimpressaoMapa::SqlListagemColeta(Sessao.CodigoEmpresa), {}))
        return;
    // The code is joined as it is: "6;" and 25 give "6;25", while "6" and 25 give "625".
    EditCar->SetText(EditCar->Text() + escolha.Text());
    EditCar->SetSelStart(EditCar->Text().size());
}

void TFormRelFechCarga::tbImprimirClick(QObject *)
{
    setEnabled(false);
    // A local copy goes to Imprimir and is written back on both paths, so the field shows whatever
    // value the call leaves in it.
    QString formula = EditCar->Text();
    try {
        TRelatorioFechamentoCarga::Imprimir(Sessao.CodigoEmpresa, formula);
    } catch (...) {
        // The form has to be enabled again before the exception goes on, or it would stay blocked.
        // The error is not shown here: it is rethrown for the caller to handle.
        EditCar->SetText(formula);
        setEnabled(true);
        throw;
    }
    EditCar->SetText(formula);
    setEnabled(true);
}
