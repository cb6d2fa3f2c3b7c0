/*
 * Prints letters that tell suppliers their payment dates were postponed, one letter per incoming
 * invoice with extension days. Period and optional number range are validated into faixas_, then
 * turned into the query that feeds both the grid and the printing. Seleciona is the single entry
 * to that path: showing the form, a calendar click, Enter in a filter, a return to all letters and
 * the print button all go through it. Printing walks the same QueryProrr rows and, for each,
 * writes heading, instalments and closing to a TImpressaoMatricial. That object's Linha counter is
 * shared by the writing methods and decides the page breaks.
 */
#include "finance/documents/FormECartaPr.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/printing/FormImpressoras.h"
#include "core/system/Ajuda.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/text/ValoresSQL.h"
#include "core/validation/Documentos.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "printing/engine/ImpressaoMatricial.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormECartaPr> FormECartaPr;

namespace {

// Last line of a page that still receives text. Heading and closing take 18 and 17 lines, so 27
// instalments fit on one page (18 + 27 + 17 = 62) and a further one pushes the last line to a
// second page.
constexpr int LinhasPaginaCarta = 62;

QString CartaEsq(const QString &texto, int largura)
{
    return AlinhaTexto(texto, largura, QLatin1Char('e'), false);
}

QString CartaData(const QDateTime &data)
{
    // An invalid date, as from an empty field, gives an empty text. Callers pad it to the column
    // width, so the columns after it keep their place.
    return data.isValid() ? data.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

// Printer set-up bytes, written as hexadecimal text. ImprimeCartas sends them at the start of
// every copy and to the printer only, which keeps them out of the text file.
QByteArray ControleCartasProrrogacao()
{
    return QByteArray::fromHex("1b7800"
                               "1b4d"
                               "1b12"
                               "1b32");
}

TFormECartaPr::TFormECartaPr(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormECartaPr"));
    SetCaption(QStringLiteral("Impressão de Cartas de Prorrogações de Vencimentos"));
    SetKeyPreview(true);
    resize(760, 520);
    // The controls are built before the form's events are hooked, since FormShow, FormKeyDown and
    // the others use them without checking for null.
    MontaTela();
    OnShow = {this, &TFormECartaPr::FormShow};
    OnKeyPress = {this, &TFormECartaPr::FormKeyPress};
    OnKeyDown = {this, &TFormECartaPr::FormKeyDown};
    OnClose = {this, &TFormECartaPr::FormClose};
    OnDestroy = {this, &TFormECartaPr::FormDestroy};
    OnPaint = {this, &TFormECartaPr::FormPaint};
}

TFormECartaPr::~TFormECartaPr() = default;

void TFormECartaPr::MontaTela()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = CriaBarraBotoes(this);
    TBImprimir = AdicionaBotao(ToolBar1, QStringLiteral("TBImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprime Carta de Prorrogação"), 5);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    v->addWidget(ToolBar1);
    PanelTitulo = CriaPainelTitulo(
        this, QStringLiteral("IMPRESSÃO DE CARTAS DE PRORROGAÇÕES DE VENCIMENTOS"));
    v->addWidget(PanelTitulo);
    TBImprimir->OnClick = {this, &TFormECartaPr::TBImprimirClick};
    // Printing stays disabled until a selection finds at least one invoice.
    TBImprimir->SetEnabled(false);
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(80); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *filtros = new TGroupBox(QStringLiteral("Filtro"), this);
    filtros->setObjectName(QStringLiteral("GroupBoxFiltro"));
    auto *grade = new QGridLayout(filtros);
    auto *rotuloInicio = new TLabel(filtros);
    rotuloInicio->SetCaption(QStringLiteral("Lançadas a partir do dia :"));
    grade->addWidget(rotuloInicio, 0, 0);
    Dinicio = new TDateTimePicker(filtros);
    Dinicio->SetName(QStringLiteral("Dinicio"));
    grade->addWidget(Dinicio, 0, 1);
    auto *rotuloFim = new TLabel(filtros);
    rotuloFim->SetCaption(QStringLiteral("até"));
    grade->addWidget(rotuloFim, 0, 2);
    Dfim = new TDateTimePicker(filtros);
    Dfim->SetName(QStringLiteral("Dfim"));
    grade->addWidget(Dfim, 0, 3);
    grade->setColumnStretch(4, 1);
    RGImpr = new TRadioGroup(filtros);
    RGImpr->SetName(QStringLiteral("RGImpr"));
    RGImpr->SetCaption(QStringLiteral("Imprimir"));
    RGImpr->Items().Add(QStringLiteral("Todas as Cartas"));
    RGImpr->Items().Add(QStringLiteral("Cartas pertencentes a Notas Fiscais de números :"));
    // Set before OnClick is hooked further down, so the first choice cannot start a selection
    // while QueryProrr does not exist.
    RGImpr->SetItemIndex(0);
    grade->addWidget(RGImpr, 1, 0, 1, 4);
    Edit1 = new TEdit(filtros);
    Edit1->SetName(QStringLiteral("Edit1"));
    Edit1->SetHint(QStringLiteral("Intervalo de Notas Fiscais. Ex.: ?-4; 6; 12-20; 25-?"));
    // The range box belongs to the second option alone. It starts disabled and in the button-face
    // colour; RGImprClick switches state and colour together.
    Edit1->SetEnabled(false);
    Edit1->SetColor(clBtnFace);
    grade->addWidget(Edit1, 2, 0, 1, 4);
    v->addWidget(filtros);

    for (TDateTimePicker *data : {Dinicio, Dfim}) {
        data->OnEnter = {this, [](QObject *s) { DestacaControle(s); }};
        data->OnExit = {this, [](QObject *s) { RestauraCorControle(s); }};
        // The calendar closes on the day clicked: the list follows the new period.
        QObject::connect(data->calendarWidget(), &QCalendarWidget::clicked, this,
                         [this, data] { DinicioCloseUp(data); });
    }
    Edit1->OnEnter = {this, [](QObject *s) { DestacaControle(s); }};
    Edit1->OnExit = {this, [](QObject *s) { RestauraCorControle(s); }};
    Edit1->OnKeyPress = {this, &TFormECartaPr::Edit1KeyPress};
    RGImpr->OnClick = {this, &TFormECartaPr::RGImprClick};

    QueryProrr = new TQuery(&dbvux(), this);
    QueryProrr->setObjectName(QStringLiteral("QueryProrr"));
    DSProrr = new TDataSource(this);
    DSProrr->setObjectName(QStringLiteral("DSProrr"));
    DSProrr->SetDataSet(QueryProrr);
    DBGrid1 = new TDBGrid(this);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DSProrr);
    // The grid is a view of what will be printed; nothing in it is edited, and every row shown
    // gets a letter.
    DBGrid1->SetReadOnly(true);
    for (const auto &[campo, titulo, largura] :
         std::initializer_list<std::tuple<const char *, const char *, int>>{
             {"nfnum", "Número", 80},
             {"nfserie", "Série", 50},
             {"nfparcod", "Código", 70},
             {"pardes", "Fornecedor", 360},
             {"nfqtdediasp", "Dias Pror.", 80}}) {
        TColumn *c = DBGrid1->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(largura);
    }
    v->addWidget(DBGrid1, 1);
}

// Starts with today's date, by the server's clock, in both ends of the period and with all letters
// chosen, then runs the first selection so that the grid is filled at once.
void TFormECartaPr::FormShow(QObject *)
{
    IniciaFormulario(this);
    const QDate hoje = DataHoraServidor().date();
    Dinicio->SetDate(hoje);
    Dfim->SetDate(hoje);
    // Reset before the option is set: should that trigger RGImprClick, it finds 0 as the former
    // choice and does not select, which leaves the single selection to the last line.
    escolhaAnterior_ = 0;
    RGImpr->SetItemIndex(0);
    Seleciona();
}

void TFormECartaPr::FormClose(QObject *, TCloseAction &action)
{
    QueryProrr->Close();
    RegistraFormFechado(ListaFormsAbertos, this);
    // Closing frees the form instead of hiding it; FormDestroy then clears the global pointer, so
    // later code does not reach a dead form.
    action = caFree;
}

void TFormECartaPr::FormDestroy(QObject *)
{
    if (FormECartaPr == this)
        FormECartaPr = nullptr;
}

void TFormECartaPr::FormPaint(QObject *)
{
    TrazFormsAuxiliaresFrente(nullptr);
}

void TFormECartaPr::FormKeyDown(QObject *, int &key, TShiftState)
{
    // Passes the same number, 80, that the help button gives to AbreAjuda.
    TrataTeclasFormulario(DSProrr, key, 80, nullptr, this);
}

void TFormECartaPr::FormKeyPress(QObject *, QChar &key)
{
    // Enter in a date or in the range selects before moving on.
    if (key == QChar(13)) {
        QWidget *foco = focusWidget();
        for (QWidget *campo : std::initializer_list<QWidget *>{Dinicio, Dfim, Edit1})
            if (foco && (foco == campo || campo->isAncestorOf(foco))) {
                Seleciona();
                break;
            }
    }
    // Runs last, because it handles the Enter as a move to the next control and the test above
    // still needs the key and the focus as they were.
    EnterComoTab(this, key);
}

void TFormECartaPr::DinicioCloseUp(QObject *)
{
    Seleciona();
}

void TFormECartaPr::Edit1KeyPress(QObject *, QChar &key)
{
    FiltraTeclaFormula(key);
}

// Choosing the number range just opens its box; the list waits for the numbers and for Enter.
// Going back to all letters clears and disables the box and selects at once. escolhaAnterior_
// tells a real change from another click on the option already chosen, which then costs no query.
void TFormECartaPr::RGImprClick(QObject *)
{
    const int escolha = RGImpr->ItemIndex();
    if (escolha == 1) {
        Edit1->SetEnabled(true);
        Edit1->SetColor(clWindow);
        // Focus is requested only on a visible form, as the option can also be set by code before
        // the form appears.
        if (isVisible())
            Edit1->SetFocus();
    } else if (escolhaAnterior_ != 0) {
        Edit1->SetText(QString());
        Edit1->SetColor(clBtnFace);
        Edit1->SetEnabled(false);
        // Stored before selecting because this branch returns early and never reaches the
        // assignment at the end.
        escolhaAnterior_ = escolha;
        Seleciona();
        return;
    }
    escolhaAnterior_ = escolha;
}

// Checks the period, then the range, and leaves the parsed range in faixas_ for
// SelecionaNotasCarta. Equal dates pass and mean a single day. On a failure found here it shows a
// message and puts the focus on the field to correct.
bool TFormECartaPr::ValidaFiltroCarta()
{
    if (Dinicio->Date() > Dfim->Date()) {
        MostraMensagem(QStringLiteral("A data final não pode ser anterior a data inicial."),
                       MENS_INFORMACAO);
        if (Dfim->isVisible())
            Dfim->SetFocus();
        return false;
    }
    // Emptied before anything is parsed, so the numbers of an earlier range never reach a later
    // selection.
    faixas_.clear();
    if (RGImpr->ItemIndex() != 1)
        return true;
    if (Edit1->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o intervalo das notas."), MENS_INFORMACAO);
        if (Edit1->isVisible())
            Edit1->SetFocus();
        return false;
    }
    return ValidaFormula(Edit1->Text(), faixas_);
}

// Expects ValidaFiltroCarta to have succeeded, since it takes faixas_ as it stands. It lists the
// company's invoices of an operation of nature 'E' that have extension days above zero and were
// entered within the period, ordered by number.
void TFormECartaPr::SelecionaNotasCarta()
{
    // One statement for both roads: the range is a condition built from validated numbers, the
    // rest bound (the period as whole days, whatever the server's date style).
    const QString faixa =
        RGImpr->ItemIndex() == 1
            ? MontaCondicaoFaixas(QStringLiteral("nfnum"), faixas_) + QStringLiteral(" and ")
            : QString();
    QueryProrr->Close();
    QueryProrr->SQL().SetText(
        QStringLiteral("select nfnum,nfserie,nfparcod,pardes,nfqtdediasp from nf,par,opnf where ") +
        faixa +
        QStringLiteral("(nfempparcod = :0) and (opnfnat = 'E') and (opnfcod=nfopnfcod) and "
                       "(nfqtdediasp > 0) and (nfdlan between :1 and :2) and nfparcod=parcod "
                       "order by nfnum"));
    QueryProrr->Params()[0].SetAsInteger(Sessao.CodigoEmpresa);
    QueryProrr->Params()[1].SetAsDateTime(MakeDateTime(Dinicio->Date()));
    // The end is moved to the last second of its day. A period of 10/03 to 10/03 therefore covers
    // 00:00:00 to 23:59:59, and invoices entered during that day are found.
    QueryProrr->Params()[2].SetAsDateTime(MakeDateTime(Dfim->Date(), QTime(23, 59, 59)));
    QueryProrr->Open();
    TBImprimir->SetEnabled(!QueryProrr->IsEmpty());
    // The moment of the selection is kept and becomes the date at the top of every letter, the
    // same one for all copies.
    dataImpressao_ = DataHoraServidor();
}

void TFormECartaPr::Seleciona()
{
    // An invalid filter empties the grid and disables printing, so the rows of the former filter
    // cannot be taken for the result of the new one.
    if (!ValidaFiltroCarta()) {
        QueryProrr->Close();
        TBImprimir->SetEnabled(false);
        return;
    }
    SelecionaNotasCarta();
}

void TFormECartaPr::TBImprimirClick(QObject *)
{
    // Selects again so that a date or range changed without Enter still counts. The query may come
    // back closed, when the filter is refused, or empty; both end the method before a printer is
    // asked for.
    Seleciona();
    if (!QueryProrr->Active() || QueryProrr->IsEmpty())
        return;
    TImpressoraEscolhida escolha;
    if (!EscolheImpressora(escolha))
        return;
    const int copias = escolha.Copias;
    TAguardeEscopo aguarde(1);
    TImpressaoMatricial saida(escolha.Porta, TImpressaoMatricial::ArquivoNaAreaDeTrabalho(
                                                 QStringLiteral("CartaProrrogacao.txt")));
    // Every copy sends its own set-up (ImprimeCartas); the output is delivered once.
    saida.ControleInicial.clear();
    saida.Iniciar();
    // Copies are printed whole, one full set of letters after the other, rather than each letter
    // several times. All of them go into the same output, which is opened before the loop and
    // finished after it.
    for (int copia = 0; copia < copias; ++copia)
        ImprimeCartas(saida);
    saida.Finalizar();
}

void TFormECartaPr::ImprimeCartas(TImpressaoMatricial &saida)
{
    saida.ImprimirControle(ControleCartasProrrogacao(), TModoSaida::SoImpressora);
    saida.Linha = 1;
    // The grid shares this dataset; without this it would follow each step of the loop. The
    // controls have to be enabled again on both ways out, hence the catch that restores them and
    // passes the error on.
    QueryProrr->DisableControls();
    try {
        for (QueryProrr->First(); !QueryProrr->Eof(); QueryProrr->Next()) {
            ImprimeCarta(saida, QueryProrr->FieldByName(QStringLiteral("nfparcod")).AsInteger(),
                         QueryProrr->FieldByName(QStringLiteral("nfnum")).AsInteger(),
                         QueryProrr->FieldByName(QStringLiteral("nfserie")).AsString());
            // Every letter ends its page, so the next one, also the first of the next copy, starts
            // on a fresh sheet. The break goes to printer and file alike.
            saida.QuebraPagina(TModoSaida::Ambos, false);
        }
    } catch (...) {
        QueryProrr->EnableControls();
        throw;
    }
    QueryProrr->EnableControls();
}

// Every text line of a letter passes through here, which is where long letters are split. The test
// comes before the writing: with Linha at 62 the line still goes on this page, with 63 the page is
// changed first. No heading is repeated on the new page.
void TFormECartaPr::EscreveLinhaCarta(TImpressaoMatricial &saida, const QString &linha)
{
    if (saida.Linha > LinhasPaginaCarta)
        saida.QuebraPagina(TModoSaida::Ambos, false);
    saida.ImprimirLinha(linha);
}

void TFormECartaPr::ImprimeCarta(TImpressaoMatricial &saida, int fornecedor, int numero,
                                 const QString &serie)
{
    ImprimeCabecalhoCarta(saida, fornecedor);
    ImprimeParcelasCarta(saida, fornecedor, numero, serie);
    ImprimeRodapeCarta(saida);
}

// Writes the 18 fixed lines above the instalments. The supplier's name and document number are
// read by code for each letter, since the list query carries only the name.
void TFormECartaPr::ImprimeCabecalhoCarta(TImpressaoMatricial &saida, int fornecedor)
{
    const QString nome =
        RetornaValorSQL(QStringLiteral("Select pardes from par where parcod = :0"), fornecedor)
            .AsString();
    const QString documento =
        RetornaValorSQL(QStringLiteral("Select parcnpjcpf from par where parcod = :0"), fornecedor)
            .AsString();
    const QStringList linhas = {
        CartaEsq(QStringLiteral("Carta de prorrogacao de vencimento"), 75) +
            AlinhaTexto(CartaData(dataImpressao_), 20, QLatin1Char('d'), false),
        QString(),
        QString(),
        QStringLiteral("AO"),
        nome,
        QStringLiteral("CNPJ: ") + FormataCPFCNPJ(documento),
        QStringLiteral("AT. : DEPTO. CONTAS A RECEBER"),
        QString(),
        QString(),
        QStringLiteral("Prezado Senhor,"),
        QString(),
        QString(),
        QString(),
        QStringLiteral("        Comunicamos que as mercadorias referentes a(s) Nota(s) "
                       "Fiscal(is) abaixo descrita(s),"),
        QStringLiteral("ultrapassou(aram) o prazo negociado para chegada. Portanto, fica(m) a(s) "
                       "data(s) de pagamento"),
        QStringLiteral("prorrogada(s)."),
        QString(),
        CartaEsq(QStringLiteral("NR.NF."), 9) + CartaEsq(QStringLiteral("Serie"), 7) +
            CartaEsq(QStringLiteral("DT.EMISSAO"), 12) + CartaEsq(QStringLiteral("DT.SAIDA"), 12) +
            CartaEsq(QStringLiteral("DT.ENT."), 12) + CartaEsq(QStringLiteral("DT.VENC."), 12) +
            CartaEsq(QStringLiteral("DT.VENC.PRORR."), 16) + CartaEsq(QStringLiteral("VALOR"), 15)};
    for (const QString &linha : linhas)
        EscreveLinhaCarta(saida, linha);
}

// Writes one line per postponed instalment, in the column widths of the heading. An invoice
// without any such instalment still gets its letter, with the closing right below the column
// titles.
void TFormECartaPr::ImprimeParcelasCarta(TImpressaoMatricial &saida, int fornecedor, int numero,
                                         const QString &serie)
{
    // The active instalments of the invoice's payable with the replaced ones they came from.
    const auto parcelas = AbreConsultaSQL(
        QStringLiteral(
            "select nfnum,nfserie,nfdemi,nfdsai,nfdlan,cprpg.cprpgdvenc,pr.cprpgdvenc as "
            "cprpgdvenco,cprpg.cprpgv from cprpg as pr join (cprpg join (cpr join (nf join opnf "
            "on (nfnum = :0) and (nfserie = :1) and (nfparcod = :2) and (nfempparcod = :3) and "
            "(opnfnat='E') and (opnfcod=nfopnfcod)) on (cprtipo='CPF') and (cprempparcod = "
            "nfempparcod) and (cprparcod = nfparcod) and (cprdocnum = nfnum) and (cprdocserie = "
            "nfserie)) on (cprcod = cprpgcprcod) and (cprpgcprempparcod = cprempparcod) and "
            "(cprpgsta = 'A')) on pr.cprpgcprcod = cprpg.cprpgcprcod and pr.cprpgcprempparcod = "
            "cprpg.cprpgcprempparcod and pr.cprpgsta = 'D' and pr.cprpgcod = cprpg.cprpgcodo "
            "order by cprpg.cprpgcod"),
        VarArrayOf(
            {Variant(numero), Variant(serie), Variant(fornecedor), Variant(Sessao.CodigoEmpresa)}));
    const auto data = [&parcelas](const char *campo) {
        return CartaData(parcelas->FieldByName(QString::fromLatin1(campo)).AsDateTime());
    };
    for (; !parcelas->Eof(); parcelas->Next())
        EscreveLinhaCarta(
            saida,
            CartaEsq(parcelas->FieldByName(QStringLiteral("nfnum")).AsString(), 9) +
                CartaEsq(parcelas->FieldByName(QStringLiteral("nfserie")).AsString(), 7) +
                CartaEsq(data("nfdemi"), 12) + CartaEsq(data("nfdsai"), 12) +
                CartaEsq(data("nfdlan"), 12) + CartaEsq(data("cprpgdvenco"), 12) +
                CartaEsq(data("cprpgdvenc"), 16) +
                CartaEsq(FormataValor(parcelas->FieldByName(QStringLiteral("cprpgv")).AsFloat()),
                         15));
}

// Writes the 17 closing lines through the same page check, so after many instalments the signature
// may fall on a further page.
void TFormECartaPr::ImprimeRodapeCarta(TImpressaoMatricial &saida)
{
    const QString assinatura = QString(48, QLatin1Char('_'));
    const QStringList linhas = {
        QString(),
        QString(),
        QStringLiteral("Qualquer duvida, colocamos ao inteiro dispor de V. Sas., o nosso Depto. "
                       "de CONTAS A PAGAR,"),
        QStringLiteral("fone : (xx) xxx-xxxx ou fax (xx) xxx-xxxx."),
        QString(),
        QString(),
        QStringLiteral("Na certeza de podermos contar com a especial atencao de V.Sas., "
                       "aguardamos pronunciamento o"),
        QStringLiteral("mais breve possivel."),
        QString(),
        QString(),
        QString(),
        QString(),
        QStringLiteral("Atenciosamente,"),
        QString(),
        QString(),
        assinatura,
        assinatura};
    for (const QString &linha : linhas)
        EscreveLinhaCarta(saida, linha);
}
