/*
 * Shows the electronic fiscal book screen and starts its generation, plain or under TARE. The
 * constructor builds the widgets and then connects the form events; FormCreate loads the stored
 * settings into those widgets and FormDestroy hands them back for storing. A click on the toolbar
 * button reaches Gera, which checks the period and folder, copies the widgets' values into a
 * generator's options and runs it. The generator writes its progress to Memo1 through callbacks,
 * and FiltroNatureza keeps the nature choice between the combo and the run.
 */
#include "fiscal/book/FormLivro_Eletronico.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/system/Arquivos.h"
#include "fiscal/ControlesTelaFiscal.h"
#include "fiscal/book/GeradorLivroEletronico.h"
#include "fiscal/book/TelasLivros.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QVBoxLayout>

// Becomes null on its own when the form is deleted, so a test of this pointer tells whether the
// screen exists.
QPointer<TFormLivro_Eletronico> FormLivro_Eletronico;

TFormLivro_Eletronico::TFormLivro_Eletronico(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormLivro_Eletronico"));
    SetCaption(QStringLiteral("Livro Eletrônico"));
    resize(620, 520);
    SetKeyPreview(true);
    // Comes before the event wiring because FormCreate works on the controls made here, and their
    // pointers have no value until then.
    MontaTela();
    OnCreate = {this, &TFormLivro_Eletronico::FormCreate};
    OnDestroy = {this, &TFormLivro_Eletronico::FormDestroy};
    OnShow = {this, [this](QObject *) { IniciaFormulario(this); }};
    // Key preview, set above, lets the form see keys before the focused control does. `key` is
    // passed on by reference, so the shared routine is able to change it for the caller.
    OnKeyDown = {this, [this](QObject *, int &key, TShiftState) {
                     TrataTeclasFormulario(nullptr, key, 0, nullptr, this);
                 }};
    LigaEventosTelaArquivo(this);
}

TFormLivro_Eletronico::~TFormLivro_Eletronico() = default;

// Builds the whole screen, and the order matters: the pages are added before the controls that use
// them as parent, and the controls exist before they are given to TCompCtrl. The grid rows are
// numbered by hand, so a new row in the middle shifts those after it, including the folder button,
// which shares row 8 with EditLocal.
void TFormLivro_Eletronico::MontaTela()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = CriaBarraBotoes(this);
    tbGerar = AdicionaBotao(ToolBar1, QStringLiteral("tbGerar"), QStringLiteral("&Gerar"),
                            QStringLiteral("Gerar"), 7);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    v->addWidget(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("LIVRO ELETRÔNICO[v15.03.09.02]"));
    v->addWidget(PanelTitulo);
    tbGerar->OnClick = {this, &TFormLivro_Eletronico::tbGerarClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1, 1);
    TabLivro = PageControl1->AddPage(QStringLiteral("Livro Eletrônico"));
    TabLivro->setObjectName(QStringLiteral("TabLivro"));
    TabApuracao = PageControl1->AddPage(QStringLiteral("REGISTRO E360: APURAÇÃO DO ICMS"));
    TabApuracao->setObjectName(QStringLiteral("TabApuracao"));

    auto *livro = new QVBoxLayout(TabLivro);
    auto *grade = new QGridLayout;
    livro->addLayout(grade);
    Dtinicio = ControleRotulado<TDateTimePicker>(TabLivro, grade, 0, "Dtinicio", "Data Inicial");
    Dtfim = ControleRotulado<TDateTimePicker>(TabLivro, grade, 1, "Dtfim", "Data Final");
    cbOpnfNat = ControleRotulado<TComboBox>(TabLivro, grade, 2, "cbOpnfNat", "Entrada/Saída");
    cbOpnfNat->SetStyle(csDropDownList);
    // cbOpnfNatChange reads the index, 1 for entries and 2 for exits, so the items must stay in
    // this order.
    cbOpnfNat->addItems(
        {QStringLiteral("Todas"), QStringLiteral("Entradas"), QStringLiteral("Saídas")});
    cbOpnfNat->SetItemIndex(0);
    cbOpnfNat->OnChange = {this, &TFormLivro_Eletronico::cbOpnfNatChange};
    EditEspecie = ControleRotulado<TEdit>(TabLivro, grade, 3, "EditEspecie", "Espécie");
    EditEspecie->SetCharCase(ecUpperCase);
    EditEspecie->SetMaxLength(6);
    CBTare = new TCheckBox(TabLivro);
    CBTare->SetName(QStringLiteral("CBTare"));
    CBTare->SetCaption(QStringLiteral("Gerar considerando benefício TARE"));
    grade->addWidget(CBTare, 4, 1);
    ComboFinalidade =
        ControleRotulado<TComboBox>(TabLivro, grade, 5, "ComboFinalidade", "Finalidade do Arquivo");
    ComboFinalidade->SetStyle(csDropDownList);
    // Gera passes the item index on as the purpose, so item 0 has to remain 00 and item 1 has to
    // remain 01.
    ComboFinalidade->addItems({QStringLiteral("00 - Remessa regular de arquivo"),
                               QStringLiteral("01 - Remessa de arquivo substituto")});
    ComboFinalidade->SetItemIndex(0);
    EditCodModeloNF = ControleRotulado<TEdit>(TabLivro, grade, 6, "EditCodModeloNF",
                                              "Código do Modelo da Nota Fiscal");
    EditCodModeloNFDev = ControleRotulado<TEdit>(TabLivro, grade, 7, "EditCodModeloNFDev",
                                                 "Código do Modelo da Nota Fiscal de Devolução");
    EditLocal = ControleRotulado<TEdit>(TabLivro, grade, 8, "EditLocal", "Local do Arquivo");
    // The path cannot be typed; it is chosen with the folder button or comes from the stored
    // settings. This is also why the edit is skipped by Tab.
    EditLocal->SetReadOnly(true);
    EditLocal->SetTabStop(false);
    bbLocal = CriaBotaoPasta(TabLivro);
    bbLocal->OnClick = {this, &TFormLivro_Eletronico::bbLocalClick};
    grade->addWidget(bbLocal, 8, 2);
    for (QWidget *w : std::initializer_list<QWidget *>{
             Dtinicio, Dtfim, ComboFinalidade, EditCodModeloNF, EditCodModeloNFDev, EditEspecie})
        TCompCtrl::Cria(w);
    auto *processamento = new TGroupBox(QStringLiteral("Processamento"), TabLivro);
    processamento->setObjectName(QStringLiteral("GroupBoxProcessamento"));
    auto *p = new QVBoxLayout(processamento);
    Memo1 = new TMemo(processamento);
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->SetReadOnly(true);
    p->addWidget(Memo1);
    // The stretch factor gives the log all the height the grid does not need.
    livro->addWidget(processamento, 1);

    MontaAbaApuracao(TabApuracao, Edit06, Edit09);
    PageControl1->SetActivePage(TabLivro);
}

TControlesRegistroLivros TFormLivro_Eletronico::Registro() const
{
    // Filled by position, so the order must follow the structure's fields; exchanging two entries
    // of the same type would compile and mix up the stored values. The Sorvani screen returns its
    // controls in the same order.
    return {Dtinicio,           Dtfim,    EditEspecie, ComboFinalidade, EditCodModeloNF,
            EditCodModeloNFDev, EditLocal};
}

void TFormLivro_Eletronico::FormCreate(QObject *)
{
    // The species and model given here, empty and "01", differ from the "NF" and "55" of the
    // Sorvani screen, although both screens share the stored values.
    LeRegistroLivros(Registro(),
                     {.Especie = QString(), .Modelo = QStringLiteral("01"), .FimComoInicio = true});
    MontaCFOPLivroEletronico();
    // Agrees with the combo, which starts at item 0, so a run without touching the combo covers
    // every operation.
    FiltroNatureza.clear();
}

void TFormLivro_Eletronico::FormDestroy(QObject *)
{
    // Clears the global pointer only if it refers to this instance, so a newer form is not lost.
    if (FormLivro_Eletronico == this)
        FormLivro_Eletronico = nullptr;
    // The values are taken from the controls themselves, so they must still be alive at this
    // point.
    GravaRegistroLivros(Registro());
}

void TFormLivro_Eletronico::cbOpnfNatChange(QObject *)
{
    const int i = cbOpnfNat->ItemIndex();
    // An index other than 1 or 2, including -1 for no selection, leaves the filter empty, which
    // means no restriction.
    FiltroNatureza = i == 1 ? QStringLiteral("E") : i == 2 ? QStringLiteral("S") : QString();
}

void TFormLivro_Eletronico::bbLocalClick(QObject *)
{
    SelecionaDiretorio(EditLocal);
}

bool TFormLivro_Eletronico::Gera()
{
    // Compares days without the time, so a start and an end on the same day pass. Both checks come
    // before the generator exists, so a refused run leaves the memo as it was.
    if (Dtfim->Date() < Dtinicio->Date()) {
        MostraMensagem(QStringLiteral("A data inicial deve ser anterior ou igual a data final."),
                       MENS_ADVERTENCIA);
        return false;
    }
    if (!ConfirmaPastaArquivo(EditLocal->Text()))
        return false;
    TGeradorLivroEletronico gerador;
    // `o` is a reference to the generator's own options, so the assignments below configure it
    // directly; a copy here would leave the generator with its initial options.
    TOpcoesLivroEletronico &o = gerador.Opcoes;
    o.Inicio = Dtinicio->Date();
    o.Fim = Dtfim->Date();
    o.Finalidade = ComboFinalidade->ItemIndex();
    o.Pasta = EditLocal->Text();
    o.OutrosCreditos = Edit06->Text();
    o.SaldoCredorAnterior = Edit09->Text();
    o.FiltroNatureza = FiltroNatureza;
    // The generator clears the memo through this callback at a moment of its own choosing. Both
    // callbacks capture the form, which is sound because the generator is a local and ends with
    // this method.
    o.LimpaLog = [this] { Memo1->Lines().Clear(); };
    o.Log = [this](const QString &linha) { Memo1->Lines().Add(linha); };
    // Both variants receive the same options; the TARE box only decides which of the two methods
    // runs, and that method's result becomes the result of Gera.
    return CBTare->Checked() ? gerador.GeraLivroEletronicoTARE() : gerador.GeraLivroEletronico();
}

void TFormLivro_Eletronico::tbGerarClick(QObject *)
{
    Gera();
}
