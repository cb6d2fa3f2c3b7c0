/*
 * Builds the screen for the Sorvani exports and runs its three outputs. The constructor creates
 * the widgets through MontaTela; FormCreate then fills them from the user's stored values, so the
 * widgets must already exist, and FormDestroy hands the same controls back for storing. The
 * toolbar button goes through tbGerarClick, which checks the input and catches failures, into
 * GeraArquivoAtoCotepe, which writes the book file and logs to Memo1. bbGerarClick and
 * bbImprimirClick are separate paths, with their own dates, for the financial export and the cash
 * report. FiltroNatureza and the settlement edits carry choices made on the tabs into the book
 * file's options.
 */
#include "fiscal/book/FormAmbienteSorvani.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/RelatorioJasper.h"
#include "core/system/Arquivos.h"
#include "fiscal/ControlesTelaFiscal.h"
#include "fiscal/book/ArquivoAtoCotepe.h"
#include "fiscal/book/EventosContabil.h"
#include "fiscal/book/ExportacaoFinanceira.h"
#include "fiscal/book/LivroPipe.h"
#include "fiscal/book/TelasLivros.h"
#include "fiscal/book/ValidadorAtoCotepe.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/Paths.h"
#include "platform/ui/Application.h"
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
#include "platform/ui/ProgressBar.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form object is deleted, so code that tests it does not
// meet a dangling pointer. FormDestroy clears it earlier still.
QPointer<TFormAmbienteSorvani> FormAmbienteSorvani;

namespace {

// A memo in a titled group filling the rest of `layout`.
TMemo *MemoAgrupado(QWidget *pai, QVBoxLayout *layout, const QString &titulo, const char *nome)
{
    auto *grupo = new TGroupBox(titulo, pai);
    grupo->setObjectName(QLatin1String(nome) + QStringLiteral("Grupo"));
    auto *v = new QVBoxLayout(grupo);
    auto *memo = new TMemo(grupo);
    memo->SetName(QLatin1String(nome));
    memo->SetReadOnly(true);
    v->addWidget(memo);
    // The stretch factor of 1 gives the memo's group the height left over by the rows above it.
    layout->addWidget(grupo, 1);
    return memo;
}

// A lookup's row: the label, the code edit, its list button and the description, named
// "Edit" + `codigoNome`, "bb" + `nome` and "Edit" + `nome` + "Des".
void LinhaLookup(QWidget *pai, QGridLayout *grade, int linha, const QString &rotulo,
                 const char *nome, const char *codigoNome, TEdit *&codigo, TSpeedButton *&botao,
                 TEdit *&descricao)
{
    // The three pointers are references to the caller's fields, so this function is what sets
    // them. For the cash row, `nome` "Cx" and `codigoNome` "CxCod" give the object names
    // EditCxCod, bbCx and EditCxDes, the same as the form's members.
    codigo = new TEdit(pai);
    codigo->SetName(QStringLiteral("Edit") + QLatin1String(codigoNome));
    codigo->setMaximumWidth(80);
    botao = new TSpeedButton(pai);
    botao->SetName(QStringLiteral("bb") + QLatin1String(nome));
    botao->SetCaption(QStringLiteral("..."));
    descricao = new TEdit(pai);
    descricao->SetName(QStringLiteral("Edit%1Des").arg(QLatin1String(nome)));
    // The description is read-only and skipped by Tab because the lookup fills it from the code;
    // typing goes into the code edit, which also receives the label's focus.
    descricao->SetReadOnly(true);
    descricao->SetTabStop(false);
    auto *l = new TLabel(rotulo, pai);
    l->SetFocusControl(codigo);
    grade->addWidget(l, linha, 0);
    grade->addWidget(codigo, linha, 1);
    grade->addWidget(botao, linha, 2);
    grade->addWidget(descricao, linha, 3);
}

} // namespace

TFormAmbienteSorvani::TFormAmbienteSorvani(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormAmbienteSorvani"));
    SetCaption(QStringLiteral("Ambiente Sorvani"));
    SetKeyPreview(true);
    resize(700, 560);
    // The widget fields have no initial values in the class, so they cannot be used until this
    // call has set them.
    MontaTela();
}

TFormAmbienteSorvani::~TFormAmbienteSorvani() = default;

// Builds the common frame first and the tab contents after it. The pages must be created before
// MontaLivro, MontaExportacao and MontaRelatorios, since each of these lays out its widgets on a
// TabXxx pointer set here. MontaAbaApuracao is given Edit06 and Edit09, which GeraArquivoAtoCotepe
// later reads as the two settlement values.
void TFormAmbienteSorvani::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    tbGerar = AdicionaBotao(ToolBar1, QStringLiteral("tbGerar"), QStringLiteral("&Gerar"),
                            QStringLiteral("Gera Arquivos Sintegra"), 7);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("AMBIENTE SORVANI [v22.04.25.01]"));
    AdicionaBarraTopo(PanelTitulo);
    tbGerar->OnClick = {this, &TFormAmbienteSorvani::tbGerarClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    PageControl1 = CriaPaginasTela(Cliente());
    // Titles go through fromUtf8 because they contain accented letters, while object names are
    // plain ASCII and can be read as Latin-1. A title with accents passed through QLatin1String
    // would show garbled.
    const auto aba = [this](const char *nome, const char *titulo) {
        TTabSheet *t = PageControl1->AddPage(QString::fromUtf8(titulo));
        t->setObjectName(QLatin1String(nome));
        return t;
    };
    TabLivro = aba("TabLivro", "Livro Eletrônico");
    TabApuracao = aba("TabApuracao", "REGISTRO E360: APURAÇÃO DO ICMS");
    TabExportacao = aba("TabExportacao", "Exportação");
    TabRelatorios = aba("TabRelatorios", "Relatórios");
    MontaLivro();
    MontaAbaApuracao(TabApuracao, Edit06, Edit09);
    MontaExportacao();
    MontaRelatorios();
    PageControl1->SetActivePage(TabLivro);
}

// Lays out the book tab on one grid with fixed row numbers. A row added in the middle means
// renumbering the later ones, including the folder button, which shares row 7 with EditLocal, and
// the check boxes in row 8.
void TFormAmbienteSorvani::MontaLivro()
{
    auto *livro = new QVBoxLayout(TabLivro);
    auto *grade = new QGridLayout;
    grade->setColumnStretch(1, 1);
    livro->addLayout(grade);
    QWidget *t = TabLivro;
    Dtinicio = ControleRotulado<TDateTimePicker>(t, grade, 0, "Dtinicio", "Data Inicial");
    Dtfim = ControleRotulado<TDateTimePicker>(t, grade, 1, "Dtfim", "Data Final");
    cbOpnfNat = ControleRotulado<TComboBox>(t, grade, 2, "cbOpnfNat", "Entrada/Saída");
    cbOpnfNat->SetStyle(csDropDownList);
    // The order of the items is a contract with cbOpnfNatChange, which turns index 1 into "E" and
    // index 2 into "S". The list style stops free text, so the index identifies the choice.
    cbOpnfNat->addItems(
        {QStringLiteral("Todas"), QStringLiteral("Entradas"), QStringLiteral("Saídas")});
    cbOpnfNat->SetItemIndex(0);
    cbOpnfNat->OnChange = {this, &TFormAmbienteSorvani::cbOpnfNatChange};
    EditEspecie = ControleRotulado<TEdit>(t, grade, 3, "EditEspecie", "Espécie");
    EditEspecie->SetCharCase(ecUpperCase);
    EditEspecie->SetMaxLength(6);
    ComboFinalidade =
        ControleRotulado<TComboBox>(t, grade, 4, "ComboFinalidade", "Finalidade do Arquivo");
    ComboFinalidade->SetStyle(csDropDownList);
    // The index, not the text, is what the generation reads: item 0 stands for purpose 00 and item
    // 1 for 01, so the items must keep this order.
    ComboFinalidade->addItems({QStringLiteral("00 - Remessa regular de arquivo"),
                               QStringLiteral("01 - Remessa de arquivo substituto")});
    ComboFinalidade->SetItemIndex(0);
    EditCodModeloNF = ControleRotulado<TEdit>(t, grade, 5, "EditCodModeloNF", "Modelo NF Venda");
    // The label is fetched through the extra argument so that it can be hidden together with its
    // edit; otherwise a caption without a field would remain. The hidden edit still belongs to
    // Registro(), so its value takes part in the reading and storing of the settings shared with
    // the electronic book screen.
    TLabel *rotuloDevolucao = nullptr;
    EditCodModeloNFDev = ControleRotulado<TEdit>(t, grade, 6, "EditCodModeloNFDev",
                                                 "Modelo NF Devolução", &rotuloDevolucao);
    EditCodModeloNFDev->setVisible(false);
    rotuloDevolucao->setVisible(false);
    EditLocal = ControleRotulado<TEdit>(t, grade, 7, "EditLocal", "Local do Arquivo");
    EditLocal->SetReadOnly(true);
    EditLocal->SetTabStop(false);
    bbLocal = CriaBotaoPasta(t);
    bbLocal->OnClick = {this, &TFormAmbienteSorvani::bbLocalClick};
    grade->addWidget(bbLocal, 7, 2);
    auto *tipos = new QHBoxLayout;
    // Each tuple holds the address of a member pointer, so `*check = ...` sets the form's own
    // field. All four boxes start ticked, which means a new screen exports every operation group.
    for (auto [check, nome, titulo] :
         {std::tuple{&CheckVendas, "CheckVendas", "Vendas"},
          std::tuple{&CheckCompras, "CheckCompras", "Compras"},
          std::tuple{&CheckSaidas, "CheckSaidas", "Outras Saídas"},
          std::tuple{&CheckEntradas, "CheckEntradas", "Outras Entradas"}}) {
        *check = new TCheckBox(QString::fromUtf8(titulo), t);
        (*check)->SetName(QLatin1String(nome));
        (*check)->SetChecked(true);
        tipos->addWidget(*check);
    }
    // Sales are ticked and locked, so the user can leave out the other three groups but not this
    // one, and MontaFiltroTiposOperacao reports Vendas as true.
    CheckVendas->SetEnabled(false);
    tipos->addStretch(1);
    grade->addLayout(tipos, 8, 1, 1, 2);
    Memo1 = MemoAgrupado(t, livro, QStringLiteral("Processamento"), "Memo1");
}

// Lays out the financial export tab. The description edits sit in column 3, which takes the spare
// width, and the code edits keep their small maximum width.
void TFormAmbienteSorvani::MontaExportacao()
{
    auto *exportacao = new QVBoxLayout(TabExportacao);
    QWidget *t = TabExportacao;
    rgExporta = GrupoOpcoesFiscal(t, "rgExporta", QString(), {QStringLiteral("Centro de custo")});
    exportacao->addWidget(rgExporta);
    auto *grade = new QGridLayout;
    grade->setColumnStretch(3, 1);
    exportacao->addLayout(grade);
    dtExpDe = ControleRotulado<TDateTimePicker>(t, grade, 0, "dtExpDe", "De");
    dtExpAte = ControleRotulado<TDateTimePicker>(t, grade, 1, "dtExpAte", "Até");
    LinhaLookup(t, grade, 2, QStringLiteral("Empresa"), "Emp", "Emp", EditEmp, bbEmp, EditEmpDes);
    LinhaLookup(t, grade, 3, QStringLiteral("Caixa"), "Cx", "CxCod", EditCxCod, bbCx, EditCxDes);
    bbGerar = new TBitBtn(QStringLiteral("&Gerar"), t);
    bbGerar->SetName(QStringLiteral("bbGerar"));
    bbGerar->OnClick = {this, &TFormAmbienteSorvani::bbGerarClick};
    grade->addWidget(bbGerar, 4, 1);
    ProgressBarExporta = new TProgressBar(t);
    ProgressBarExporta->SetName(QStringLiteral("ProgressBarExporta"));
    // Hidden until the export calls IniciaProgresso, which sets the range and shows it.
    ProgressBarExporta->setVisible(false);
    exportacao->addWidget(ProgressBarExporta);
    Memo2 = MemoAgrupado(t, exportacao, QStringLiteral("Validação"), "Memo2");
}

// The report page sits in a page control of its own inside TabRelatorios, so a further report can
// be added as another page without touching the main tabs.
void TFormAmbienteSorvani::MontaRelatorios()
{
    auto *relatorios = new QVBoxLayout(TabRelatorios);
    PageControlRelatorios = new TPageControl(TabRelatorios);
    PageControlRelatorios->SetName(QStringLiteral("PageControlRelatorios"));
    relatorios->addWidget(PageControlRelatorios, 1);
    TabConta = PageControlRelatorios->AddPage(QStringLiteral("Conta"));
    TabConta->setObjectName(QStringLiteral("TabConta"));
    auto *conta = new QVBoxLayout(TabConta);
    auto *grade = new QGridLayout;
    grade->setColumnStretch(2, 1);
    conta->addLayout(grade);
    Dti = ControleRotulado<TDateTimePicker>(TabConta, grade, 0, "Dti", "De");
    Dtf = ControleRotulado<TDateTimePicker>(TabConta, grade, 1, "Dtf", "Até");
    // The selected index is cast straight to TFormatoRelatorio in bbImprimirClick, so the order of
    // these captions has to match that type's values.
    rgFormato = GrupoOpcoesFiscal(
        TabConta, "rgFormato", QStringLiteral("Formato"),
        {QStringLiteral("Visualização"), QStringLiteral("PDF"), QStringLiteral("Excel(XLS)")});
    conta->addWidget(rgFormato);
    bbImprimir = new TBitBtn(QStringLiteral("&Imprimir"), TabConta);
    bbImprimir->SetName(QStringLiteral("bbImprimir"));
    bbImprimir->OnClick = {this, &TFormAmbienteSorvani::bbImprimirClick};
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(bbImprimir);
    botoes->addStretch(1);
    conta->addLayout(botoes);
    conta->addStretch(1);
}

TControlesRegistroLivros TFormAmbienteSorvani::Registro() const
{
    // The structure is filled by position, so this order must follow its field order; swapping two
    // entries of the same type, such as the two dates, would compile and exchange the stored
    // values. It carries pointers, not values, so the same set serves both for reading into the
    // controls and for storing from them.
    return {Dtinicio,           Dtfim,    EditEspecie, ComboFinalidade, EditCodModeloNF,
            EditCodModeloNFDev, EditLocal};
}

void TFormAmbienteSorvani::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    PageControl1->SetActivePage(TabLivro);
    LeRegistroLivros(Registro(), {.Especie = QStringLiteral("NF"), .Modelo = QStringLiteral("55")});
    // Copied after LeRegistroLivros, so the export period starts out equal to the stored book
    // period. Done earlier, it would copy the dates the pickers had before the stored ones were
    // read. From here on the two periods are independent.
    dtExpDe->SetDateTime(Dtinicio->DateTime());
    dtExpAte->SetDateTime(Dtfim->DateTime());
    for (QWidget *w : std::initializer_list<QWidget *>{
             Dtinicio, Dtfim, dtExpDe, dtExpAte, EditEspecie, EditCodModeloNF, EditCodModeloNFDev})
        TCompCtrl::Cria(w);
    // A single reading serves both report dates, so they open on the same day even if the clock
    // passes midnight in between.
    const QDateTime agora = DataHoraServidor();
    Dti->SetDate(agora.date());
    Dtf->SetDate(agora.date());
    // Both lookups share this callback, and MontaSQLLookup tells them apart by the sender. It
    // captures the form, so the form must outlive the lookups that hold it.
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        MontaSQLLookup(s, tipo, texto);
    };
    TCriadorLookup::Create(EditEmp, {EditEmpDes}, bbEmp, sql);
    TCriadorLookup::Create(EditCxCod, {EditCxDes}, bbCx, sql);
    // Matches the combo's initial item 0, so the filter and the visible choice agree before the
    // user changes anything.
    FiltroNatureza.clear();
}

void TFormAmbienteSorvani::FormDestroy(QObject *sender)
{
    TFormBase::FormDestroy(sender);
    // The test keeps one instance from clearing the pointer when it already refers to another.
    if (FormAmbienteSorvani == this)
        FormAmbienteSorvani = nullptr;
    // Registro() hands over live widget pointers, so this has to run while the child controls
    // still exist, not after the form has torn them down.
    GravaRegistroLivros(Registro());
}

// Chooses the lookup query by field and by kind. With tipo 1 it finds the description for one
// exact code; with other values it lists codes and descriptions that match a LIKE pattern. Either
// the edit or its button may be the sender, so both are tested. For a different sender `sql` is
// left as it came. Both forms use the single parameter :0, once as a code and once as a pattern.
void TFormAmbienteSorvani::MontaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    // Company descriptions are stored in par, and the join with emp limits the result to the par
    // rows that are companies.
    if (sender == EditEmp || sender == bbEmp)
        sql = tipo == 1 ? QStringLiteral("select pardes as Descrição from emp join par on parcod "
                                         "= empparcod where parcod =:0 ")
                        : QStringLiteral("select parcod as Código, pardes as Descrição from emp "
                                         "join par on parcod = empparcod where cast(pardes as "
                                         "varchar(254)) like :0 order by pardes");
    else if (sender == EditCxCod || sender == bbCx)
        sql = tipo == 1 ? QStringLiteral("select cxdes as Descrição from cx where cxcod=:0 ")
                        : QStringLiteral("select cxcod as Código,cxdes as Descrição from cx "
                                         "where cxdes like :0 order by Descrição");
}

void TFormAmbienteSorvani::cbOpnfNatChange(QObject *)
{
    // Item 0, and also -1 for no selection, gives an empty filter, meaning every operation.
    const int i = cbOpnfNat->ItemIndex();
    FiltroNatureza = i == 1 ? QStringLiteral("E") : i == 2 ? QStringLiteral("S") : QString();
}

void TFormAmbienteSorvani::bbLocalClick(QObject *)
{
    SelecionaDiretorio(EditLocal);
}

TTiposOperacaoAtoCotepe TFormAmbienteSorvani::MontaFiltroTiposOperacao() const
{
    TTiposOperacaoAtoCotepe tipos;
    tipos.Vendas = CheckVendas->Checked();
    tipos.Compras = CheckCompras->Checked();
    tipos.OutrasSaidas = CheckSaidas->Checked();
    tipos.OutrasEntradas = CheckEntradas->Checked();
    return tipos;
}

void TFormAmbienteSorvani::tbGerarClick(QObject *)
{
    // Only the days are compared, so a period of one day, with both dates equal, is accepted
    // whatever time the pickers hold.
    if (Dtfim->Date() < Dtinicio->Date()) {
        MostraMensagem(QStringLiteral("A data inicial deve ser anterior ou igual a data final."),
                       MENS_ADVERTENCIA);
        return;
    }
    if (!ConfirmaPastaArquivo(EditLocal->Text(), true))
        return;
    // Exceptions from the query, the generator or the closing of the file all end up here as a
    // warning. The boolean result is ignored because a false means the user declined the question
    // and needs no further message.
    try {
        GeraArquivoAtoCotepe();
    } catch (const std::exception &e) {
        MostraMensagem(MensagemExcecao(e), MENS_ADVERTENCIA);
    }
}

bool TFormAmbienteSorvani::GeraArquivoAtoCotepe()
{
    const QDate inicio = Dtinicio->Date();
    const QDate fim = Dtfim->Date();
    // The CFOPs of the company's invoices of the period outside the export's groups.
    TQuery q(&dbvux());
    // The cast to date drops the time, so invoices of both end days are included. `<> all(...)`
    // keeps the codes that differ from every entry in the list, and the grouping shows a code once
    // even if it occurs on 40 items. Descriptions over 50 characters are cut: one of 60 becomes 50
    // characters plus "...", one of exactly 50 stays whole.
    q.SQL().SetText(QStringLiteral(
        "select cfopcod, case when length(cfopdes) > 50 then cast(cfopdes as varchar(50)) || "
        "'...' else cast(cfopdes as varchar(50)) end as cfopdes from nf join nfi on nfcod = "
        "nfinfcod join cfop on nficfopcod = cfopcod where cast(nfcadhorario as date) between "
        ":inicio and :fim and nfempparcod = :empresa and nfcod > 0 and cfopcod <> "
        "all(cast(:lista as integer[])) group by cfopcod, cfopdes order by cfopcod"));
    q.Params().ParamByName(QStringLiteral("inicio")).SetAsDate(inicio);
    q.Params().ParamByName(QStringLiteral("fim")).SetAsDate(fim);
    q.Params().ParamByName(QStringLiteral("empresa")).SetAsInteger(Sessao.CodigoEmpresa);
    q.Params().ParamByName(QStringLiteral("lista")).SetAsString(ArrayCFOPEventos(CFOPsAtoCotepe()));
    q.Open();
    // An empty result means every code used is known to the export, and the run goes on without a
    // question.
    if (!q.Eof()) {
        const QString tracos = QString(103, QLatin1Char('-')) + QStringLiteral("\r\n");
        QString texto = QStringLiteral("CFOPs não cadastrados para ATO_COTEPE:\r\n") + tracos;
        for (; !q.Eof(); q.Next())
            texto += q.FieldByName(QStringLiteral("cfopcod")).AsString() + QStringLiteral(" :: ") +
                     q.FieldByName(QStringLiteral("cfopdes")).AsString() + QStringLiteral("\r\n");
        // An answer other than Yes ends the run before the memo is cleared or the file object is
        // created, so the log of the previous run stays on screen.
        if (MostraMensagem(texto + tracos + QStringLiteral("Deseja gerar mesmo assim?"),
                           MENS_CONFIRMACAO) != mrYes)
            return false;
    }

    TOpcoesAtoCotepe opcoes;
    opcoes.Inicio = inicio;
    opcoes.Fim = fim;
    // Index 1 gives 1; index 0, or -1 for no selection, gives 0, the regular submission.
    opcoes.Finalidade = ComboFinalidade->ItemIndex() == 1 ? 1 : 0;
    opcoes.FiltroNatureza = FiltroNatureza;
    opcoes.TiposOperacao = MontaFiltroTiposOperacao();
    opcoes.OutrosCreditos = Edit06->Text();
    opcoes.SaldoCredorAnterior = Edit09->Text();
    // The generator reports through this callback, which is also used below for the opening and
    // closing lines, so the memo shows them in the order they happen.
    opcoes.Log = [this](const QString &linha) { Memo1->Lines().Add(linha); };
    Memo1->Lines().Clear();
    opcoes.Log(QStringLiteral("Exportando ATO COTEPE ADAPTADO para Sorvani no período ") +
               inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
               fim.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("..."));
    // The name carries both ends of the period, so runs for different periods in the same folder
    // do not share a file. The validator is built for the same dates and its ownership passes to
    // the file object.
    TArquivoLivroPipe arquivo(QDir(EditLocal->Text())
                                  .filePath(QStringLiteral("SORVANI_") + DataLivro(inicio) +
                                            QLatin1Char('_') + DataLivro(fim) +
                                            QStringLiteral(".txt")),
                              std::make_unique<TValidadorAtoCotepe>(inicio, fim));
    TGeradorAtoCotepe(arquivo, opcoes).GeraArquivo();
    // Closed explicitly before the success lines are logged: an exception from the generation or
    // from the closing skips them and goes to tbGerarClick, so "ok!" is not shown for a failed
    // run.
    arquivo.Close();
    opcoes.Log(QStringLiteral("ok!"));
    opcoes.Log(QStringLiteral("Arquivo gerado com sucesso."));
    return true;
}

void TFormAmbienteSorvani::bbGerarClick(QObject *)
{
    TOpcoesExportacao opcoes;
    opcoes.Inicio = dtExpDe->Date();
    opcoes.Fim = dtExpAte->Date();
    bool numero = false;
    // Blanks around the code are ignored, so " 12 " gives 12. An empty, non-numeric or too large
    // text sets `numero` to false and the company becomes 0.
    opcoes.Empresa = EditEmp->Text().trimmed().toInt(&numero);
    if (!numero)
        opcoes.Empresa = 0;
    opcoes.Pasta = ProgramFolder();
    opcoes.LimpaValidacao = [this] { Memo2->Lines().Clear(); };
    opcoes.Validacao = [this](const QString &linha) { Memo2->Lines().Add(linha); };
    // The total becomes the bar's maximum and the position returns to 0, so a second export does
    // not continue from where the first one ended.
    opcoes.IniciaProgresso = [this](int maximo) {
        ProgressBarExporta->SetMin(0);
        ProgressBarExporta->SetMax(maximo);
        ProgressBarExporta->SetPosition(0);
        ProgressBarExporta->setVisible(true);
    };
    opcoes.AvancaProgresso = [this] {
        ProgressBarExporta->SetPosition(ProgressBarExporta->Position() + 1);
        // The export runs in the interface thread, so pending messages are processed at each step
        // to let the bar repaint. This also lets other events of the screen run in the middle of
        // an export.
        Application().ProcessMessages();
    };
    try {
        // An empty result means there is no file to announce, so the method leaves without the
        // success message.
        if (TExportacaoFinanceira(opcoes).Exporta().isEmpty())
            return;
    } catch (const std::exception &e) {
        MostraMensagem(MensagemExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    MostraMensagem(QStringLiteral("Arquivo exportado com sucesso em: ") +
                       QDir::toNativeSeparators(ProgramFolder()),
                   MENS_INFORMACAO);
}

void TFormAmbienteSorvani::bbImprimirClick(QObject *)
{
    TRelatorioVisualizador relatorio(QStringLiteral("ov_extrato_caixa_sorvani"));
    // A QDateTime made from a valid date and a null time stands for midnight at the start of that
    // day, so both parameters carry the day without the picker's time.
    relatorio.AdicionarParametroData(QStringLiteral("P_DTDE"), false, QDateTime(Dti->Date(), {}));
    relatorio.AdicionarParametroData(QStringLiteral("P_DTATE"), false, QDateTime(Dtf->Date(), {}));
    relatorio.AdicionarParametroInteiro(QStringLiteral("P_EMP"), Sessao.CodigoEmpresa);
    // Clamped to 0..2, the range of the three captions: with nothing selected, -1 becomes 0, the
    // first format.
    relatorio.Gerar(TFormatoRelatorio(qBound(0, rgFormato->ItemIndex(), 2)));
}
