/*
 * Finds a recorded entry note from three typed values, shows it above its items and prints it as
 * fixed-width text pages. ValidaSelecao copies the editors into numero_, serie_ and fornecedor_,
 * tbSelecionarClick binds them to QueryNF, and each scroll of QueryNF reopens QueryNFI with the
 * current nfcod. Printing relies on that same link: walking QueryNF brings the items along.
 * Changing an input closes both queries, so a printout matches the values on the screen. The page
 * routines share linhas_ and pagina_, and each adds the lines it wrote so that the next one knows
 * whether it still fits.
 */
#include "receiving/FormAutRec.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/printing/FormImpressoras.h"
#include "core/system/Ajuda.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/Processes.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "receiving/ImpressaoTextoEntrada.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormAutRec> FormAutRec;

namespace autorizacao_recebimento {

// Lines allowed before a form feed. The page header takes 4 and a note header 6, so a page that
// starts with a note holds 60 - 4 - 6 = 50 item lines.
constexpr int LinhasPagina = 60;
// Columns of a full printed row. The cells of the page header add up to it, as in 70 + 45 + 9 + 13
// = 137 on its first row, where 9 is the length of " Emissao:".
constexpr int LarguraLinha = 137;

// The selected entries of an entry operation (an excluded one may share number, series and
// supplier with the entry typed again, so it is left out and the items go by the row's key).
const char SQLNotas[] =
    "select nfnum, nfserie, nfdlan, nfparcod, Cast((select pardes from par where parcod = "
    "nfparcod) as varchar(60)) as fornecedor, nfcod from nf,opnf where nfnum = :0 and nfserie = "
    ":1 and nfparcod = :2 and nfempparcod =:3 and opnfnat = 'E' and opnfcod=nfopnfcod and nfsta "
    "<> 'EX' order by nfdlan";
// The joins are inner, so an item is listed when its product has its segment, brand and
// sub-segment rows. The description must stay the second column, because ImprimeItemNota reads it
// by position.
const char SQLItens[] =
    "select nfipprocod, cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as "
    "Descrição,ssegdes from nfi join pro on nfinfcod = :0 and procod = nfipprocod join seg on "
    "segcod=prosegcod join marcas on marcascod=promarcascod join sseg on ssegcod=prossegcod "
    "order by nfipprocod";

// Printed rows are built by joining these cells, so changing one width shifts each column to its
// right.
QString Esq(const QString &texto, int largura)
{
    return AlinhaTexto(texto, largura, QLatin1Char('e'), false);
}

QString Dir(const QString &texto, int largura)
{
    return AlinhaTexto(texto, largura, QLatin1Char('d'), false);
}

// A column the dataset does not have is skipped, so a title never makes an open fail.
void Titulo(TQuery *q, const char *campo, const char *titulo, int largura)
{
    if (TField *f = q->FindField(QString::fromLatin1(campo)))
        f->SetDisplayLabel(QString::fromUtf8(titulo)).SetDisplayWidth(largura);
}

// A whole number typed in an edit (leading zeros are the same code); false for anything else.
bool Inteiro(const QString &texto, int &valor)
{
    bool ok = false;
    // " 0012 " gives 12; "12a", an empty text or a number too large for an int gives false and
    // leaves 0 in valor.
    valor = texto.trimmed().toInt(&ok);
    return ok;
}

} // namespace autorizacao_recebimento

using namespace autorizacao_recebimento;

TFormAutRec::TFormAutRec(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormAutRec"));
    SetCaption(QStringLiteral("Autorização de Recebimento de Mercadorias"));
    SetKeyPreview(true);
    resize(780, 520);
    QueryNF = new TQuery(&dbvux(), this);
    QueryNF->setObjectName(QStringLiteral("QueryNF"));
    QueryNFI = new TQuery(&dbvux(), this);
    QueryNFI->setObjectName(QStringLiteral("QueryNFI"));
    DSNF = new TDataSource(this);
    DSNF->setObjectName(QStringLiteral("DSNF"));
    DSNF->SetDataSet(QueryNF);
    DSNFI = new TDataSource(this);
    DSNFI->setObjectName(QStringLiteral("DSNFI"));
    DSNFI->SetDataSet(QueryNFI);
    // The button is created later, in MontaTela; that works because no query is opened while the
    // constructor runs.
    QueryNF->AfterOpen = [this](TDataSet &) {
        tbImprimir->SetEnabled(!QueryNF->IsEmpty());
        TitulosNF();
    };
    QueryNF->AfterClose = [this](TDataSet &) { tbImprimir->SetEnabled(false); };
    // Fires for the user's moves in the grid and for the moves of the print loop, which has no
    // other way to load the items of a note.
    QueryNF->AfterScroll = [this](TDataSet &) { QueryNFAfterScroll(); };
    QueryNFI->AfterOpen = [this](TDataSet &) { TitulosNFI(); };
    MontaTela();
}

TFormAutRec::~TFormAutRec() = default;

void TFormAutRec::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprime relatório"), 5);
    tbSelecionar =
        AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("Selecio&nar"),
                      QStringLiteral("Seleciona Recebimento de Mercadorias"), 4);
    tbAjuda = AdicionaBotao(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                            QStringLiteral("Conteúdo de Ajudas"), 7);
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Retorna"), 3);
    AdicionaBarraTopo(ToolBar1);

    auto *v = new QVBoxLayout(Cliente());
    PanelSelecao = new TPanel(Cliente());
    PanelSelecao->SetName(QStringLiteral("PanelSelecao"));
    auto *h = new QHBoxLayout(PanelSelecao);
    const auto edit = [this](const char *nome, int largura) {
        auto *e = new TEdit(PanelSelecao);
        e->SetName(QString::fromLatin1(nome));
        // Eight digits at most keep a typed number within an int: 99999999 is below 2147483647.
        e->SetMaxLength(8);
        e->SetWidth(largura);
        return e;
    };
    EditNum = edit("EditNum", 80);
    EditSerie = edit("EditSerie", 50);
    EditForn = edit("EditForn", 70);
    bbForn = new TSpeedButton(PanelSelecao);
    bbForn->SetName(QStringLiteral("bbForn"));
    bbForn->setToolTip(QStringLiteral("Listagem de Fornecedores"));
    EditForDes = new TEdit(PanelSelecao);
    EditForDes->SetName(QStringLiteral("EditForDes"));
    // Filled by the supplier lookup, not by typing; ValidaSelecao accepts a supplier when this
    // description is present.
    EditForDes->SetReadOnly(true);
    h->addWidget(new TLabel(QStringLiteral("Nota Fiscal"), PanelSelecao));
    h->addWidget(EditNum);
    h->addWidget(new TLabel(QStringLiteral("Série"), PanelSelecao));
    h->addWidget(EditSerie);
    h->addWidget(new TLabel(QStringLiteral("Fornecedor"), PanelSelecao));
    for (QWidget *w : std::initializer_list<QWidget *>{EditForn, bbForn, EditForDes})
        h->addWidget(w);
    v->addWidget(PanelSelecao);

    DBGridForn = new TDBGrid(Cliente());
    DBGridForn->SetName(QStringLiteral("DBGridForn"));
    DBGridForn->SetDataSource(DSNF);
    DBGridForn->SetReadOnly(true);
    DBGridForn->SetOptions(DBGridForn->Options() | dgRowSelect);
    // The notes grid stays low, since a selection normally gives few rows, and the items grid
    // takes the remaining height through its stretch of 1.
    DBGridForn->setMaximumHeight(120);
    v->addWidget(DBGridForn);
    DBGridNF = new TDBGrid(Cliente());
    DBGridNF->SetName(QStringLiteral("DBGridNF"));
    DBGridNF->SetDataSource(DSNFI);
    DBGridNF->SetReadOnly(true);
    DBGridNF->SetOptions(DBGridNF->Options() | dgRowSelect);
    v->addWidget(DBGridNF, 1);

    tbImprimir->SetEnabled(false);
    tbImprimir->OnClick = {this, &TFormAutRec::tbImprimirClick};
    tbSelecionar->OnClick = {this, &TFormAutRec::tbSelecionarClick};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(56); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    // EditForn is left out here because its OnChange also has to serve the lookup; FormCreate
    // chains the two handlers.
    for (TEdit *e : {EditNum, EditSerie}) {
        e->OnEnter = {this, [](QObject *s) { DestacaControle(s); }};
        e->OnExit = {this, [](QObject *s) { RestauraCorControle(s); }};
        // A result found for the old values must not stay printable under the new ones.
        e->OnChange = {this, [this](QObject *) { FechaConsulta(); }};
    }
}

void TFormAutRec::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    TCriadorLookup::Create(
        EditForn, {EditForDes}, bbForn,
        [this](QObject *s, int tipo, QString &sql) { RetornaSQLFornecedor(s, tipo, sql); })
        ->Ativar();
    // A changed supplier clears its description (the lookup's own handler) and the selection.
    const TNotifyEvent limpa = EditForn->OnChange;
    // The previous handler is held by value and called first. This assignment has to come after
    // Ativar, or the lookup's own handler would not be the one captured.
    EditForn->OnChange = {this, [this, limpa](QObject *s) {
                              if (limpa)
                                  limpa(s);
                              FechaConsulta();
                          }};
}

void TFormAutRec::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
    EditNum->setFocus();
}

void TFormAutRec::FormKeyDown(QObject *, int &key, TShiftState)
{
    // The form sees the keys before the focused edit because the constructor turned key preview
    // on.
    if (key == VK_ESCAPE)
        Close();
    else if (key == VK_F1)
        AbreAjuda(56);
}

void TFormAutRec::FormClose(QObject *sender, TCloseAction &action)
{
    // Detail before master, so the items never stay open for a note that is already closed.
    QueryNFI->Close();
    QueryNF->Close();
    TFormBase::FormClose(sender, action);
}

void TFormAutRec::FormDestroy(QObject *sender)
{
    TFormBase::FormDestroy(sender);
    FormAutRec = nullptr;
}

// Type 1 looks a typed code up and returns its name, type 2 lists suppliers by name; the join with
// forn keeps partners that are not suppliers out. Another sender or type leaves sql as it came.
void TFormAutRec::RetornaSQLFornecedor(QObject *sender, int tipo, QString &sql) const
{
    if (sender != EditForn && sender != bbForn)
        return;
    if (tipo == 1)
        sql = QStringLiteral("Select pardes from par join forn on parcod = :0 and parcod = "
                             "forparcod Order By pardes");
    else if (tipo == 2)
        sql = QStringLiteral("Select parcod,pardes as Descrição,parcnpjcpf as CNPJ from par join "
                             "forn on pardes like :0 and parcod = forparcod Order By pardes");
}

void TFormAutRec::FechaConsulta()
{
    // Runs on each keystroke in the inputs, so it leaves at once when nothing is selected.
    if (!QueryNF->Active())
        return;
    QueryNFI->Close();
    QueryNF->DisableControls();
    QueryNF->Close();
    QueryNF->EnableControls();
}

bool TFormAutRec::ValidaSelecao()
{
    int numero = 0;
    if (EditNum->Text().trimmed().isEmpty() || !Inteiro(EditNum->Text(), numero)) {
        MostraMensagem(QStringLiteral("Informe o número da nota fiscal."), MENS_INFORMACAO);
        EditNum->setFocus();
        return false;
    }
    if (EditSerie->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe a série da nota fiscal."), MENS_INFORMACAO);
        EditSerie->setFocus();
        return false;
    }
    // Taking the focus away from the supplier edit lets any exit handling of it run before its
    // code and description are read below.
    EditNum->setFocus();
    int fornecedor = 0;
    const QString codigo = EditForn->Text().trimmed();
    const bool codigoValido = Inteiro(codigo, fornecedor);
    if (!codigo.isEmpty() && !codigoValido) {
        MostraMensagem(QStringLiteral("Informe o fornecedor da nota fiscal."), MENS_INFORMACAO);
        EditForn->setFocus();
        return false;
    }
    if (EditForDes->Text().trimmed().isEmpty())
        return false;
    if (!codigoValido) {
        MostraMensagem(QStringLiteral("Informe o fornecedor da nota fiscal."), MENS_INFORMACAO);
        EditForn->setFocus();
        return false;
    }
    // Stored after the last check, so a refused selection leaves the previous values in place.
    // Number and supplier are kept as numbers ("00012" is 12), the series as it was typed.
    numero_ = numero;
    serie_ = EditSerie->Text();
    fornecedor_ = fornecedor;
    return true;
}

// The texts are set at the first selection, not at creation; until then QueryNFI has no SQL, which
// QueryNFAfterScroll tests for. Parameters are bound by position, so this must run before the
// values are set.
void TFormAutRec::DefineSQLConsulta()
{
    QueryNF->SQL().Clear();
    QueryNFI->SQL().Clear();
    QueryNF->SQL().SetText(QString::fromUtf8(SQLNotas));
    QueryNFI->SQL().SetText(QString::fromUtf8(SQLItens));
}

void TFormAutRec::tbSelecionarClick(QObject *)
{
    if (!ValidaSelecao())
        return;
    TAguardeEscopo aguarde(2);
    FechaConsulta();
    DefineSQLConsulta();
    QueryNF->DisableControls();
    try {
        // The order follows :0 to :3 in SQLNotas: number, series, supplier, company.
        QueryNF->Params()[0].SetValue(numero_);
        QueryNF->Params()[1].SetValue(serie_);
        QueryNF->Params()[2].SetValue(fornecedor_);
        QueryNF->Params()[3].SetValue(Sessao.CodigoEmpresa);
        QueryNF->Open();
        // With no note found, the items are reloaded by hand with key 0 instead of depending on a
        // scroll event.
        if (QueryNF->IsEmpty())
            QueryNFAfterScroll();
    } catch (...) {
        // The controls are enabled again on this path too, or the grid would stay frozen after a
        // failed open.
        QueryNF->EnableControls();
        throw;
    }
    QueryNF->EnableControls();
}

void TFormAutRec::QueryNFAfterScroll()
{
    QueryNFI->DisableControls();
    QueryNFI->Close();
    // Before the first selection there is no statement and so no parameter 0 to bind.
    if (!QueryNFI->SQL().Text().trimmed().isEmpty()) {
        QueryNFI->Params()[0].SetValue(
            QueryNF->IsEmpty() ? 0 : QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger());
        QueryNFI->Open();
    }
    QueryNFI->EnableControls();
}

void TFormAutRec::TitulosNF()
{
    Titulo(QueryNF, "nfnum", "Nota Fiscal", 10);
    Titulo(QueryNF, "nfserie", "Série", 8);
    Titulo(QueryNF, "nfdlan", "Lançamento", 10);
    Titulo(QueryNF, "nfparcod", "Código Forn.", 10);
    Titulo(QueryNF, "fornecedor", "Descrição", 45);
    // The row key is needed to fetch the items but means nothing to the user, so its column is
    // hidden.
    if (TField *f = QueryNF->FindField(QStringLiteral("nfcod")))
        f->SetVisible(false);
}

void TFormAutRec::TitulosNFI()
{
    Titulo(QueryNFI, "nfipprocod", "Cod. Prod.", 10);
    Titulo(QueryNFI, "descrição", "Descrição", 65);
    Titulo(QueryNFI, "ssegdes", "Embalagem", 22);
}

QString TFormAutRec::ArquivoAutorizacao()
{
    return QDir(PastaDesktop()).filePath(QStringLiteral("autrec.txt"));
}

// Calls go in pairs: one with false before printing and one with true on each way out, so that
// each DisableControls gets its EnableControls.
void TFormAutRec::HabilitaImpressao(bool habilitar)
{
    for (QWidget *w : std::initializer_list<QWidget *>{tbImprimir, tbSelecionar, tbSair})
        w->setEnabled(habilitar);
    if (habilitar) {
        QueryNFI->EnableControls();
        QueryNF->EnableControls();
        // The loop above has just enabled the button; this limits it again to a selection that has
        // rows.
        tbImprimir->SetEnabled(QueryNF->Active() && !QueryNF->IsEmpty());
    } else {
        QueryNF->DisableControls();
        QueryNFI->DisableControls();
    }
    // With the whole form disabled the user cannot change an input, which would close the queries
    // in the middle of the print loop.
    setEnabled(habilitar);
}

void TFormAutRec::tbImprimirClick(QObject *)
{
    TImpressoraEscolhida saida;
    // A cancelled choice returns before anything is disabled, so there is nothing to restore.
    if (!EscolheImpressora(saida))
        return;
    const QString destino = saida.Porta;
    const int copias = saida.Copias;
    const bool arquivo = destino == TRawPrinter::FileDestination;
    const QString caminho = arquivo ? ArquivoAutorizacao() : QString();
    HabilitaImpressao(false);
    try {
        // Declared inside the try, so the wait window is already gone when a handler below shows
        // its message.
        TAguardeEscopo aguarde(1);
        TRawPrinter impressora(destino, caminho);
        // The copies go one after the other to the same open printer, each numbered from page 1
        // again.
        for (int copia = 1; copia <= copias; ++copia)
            ImprimeAutorizacao(impressora, !arquivo);
        // Closed explicitly within the try, so an error raised on closing is reported like a
        // printing error.
        impressora.Close();
    } catch (const Exception &e) {
        HabilitaImpressao(true);
        MostraMensagem(QStringLiteral("Não foi possível imprimir a autorização de recebimento: ") +
                           e.Message(),
                       MENS_ADVERTENCIA);
        return;
    } catch (...) {
        HabilitaImpressao(true);
        throw;
    }
    HabilitaImpressao(true);
    // The file is opened for viewing after the printer has been closed and the form enabled.
    if (arquivo)
        OpenDocument(QFileInfo(caminho).absoluteFilePath());
}

void TFormAutRec::ImprimeAutorizacao(TRawPrinter &saida, bool porta)
{
    if (porta)
        saida.Write(ConfiguracaoImpressoraTexto());
    linhas_ = 0;
    pagina_ = 0;
    // Date, time and login are read once per copy, so its pages all show the same values.
    const QDateTime agora = DataHoraServidor();
    data_ = FormatDateTime(QStringLiteral("dd/mm/yyyy"), agora);
    hora_ = FormatDateTime(QStringLiteral("hh:nn:ss"), DataHoraServidor());
    login_ = LoginImpressaoTexto();
    ImprimeCabecalhoPagina(saida);
    // Each First and Next fires AfterScroll, which reloads QueryNFI for the note about to be
    // printed. The cursor ends past the last note.
    if (QueryNF->Active())
        for (QueryNF->First(); !QueryNF->Eof(); QueryNF->Next())
            ImprimeNotaAutorizacao(saida);
    saida.Write(QByteArray("\f"));
    saida.WriteLine();
}

void TFormAutRec::ImprimeCabecalhoPagina(TRawPrinter &saida)
{
    ++pagina_;
    // The count restarts with the page and leaves here at 4, the lines written below.
    linhas_ = 0;
    saida.WriteLine(
        Esq(RetornaNomeEmpresa(), 70) +
        Dir(QStringLiteral("Pagina: ") + FormatFloat(QStringLiteral("0000"), double(pagina_)), 45) +
        QStringLiteral(" Emissao:") + Dir(data_, 13));
    saida.WriteLine(Esq(QStringLiteral("Autorizacao de recebimento de mercadorias"), 80) +
                    Dir(QStringLiteral("Hora...:"), 44) + Dir(hora_, 13));
    saida.WriteLine(Esq(QStringLiteral(" "), 114) + Dir(QStringLiteral("Usuario:"), 10) +
                    Dir(login_, 13));
    saida.WriteLine(RepeteCaractere(QLatin1Char('='), LarguraLinha));
    linhas_ += 4;
}

void TFormAutRec::ImprimeCabecalhoNota(TRawPrinter &saida)
{
    // With linhas_ at 55, 55 + 6 = 61 exceeds 60, so a new page is started and the method calls
    // itself once more. The second call sees 4 and prints, so the recursion ends there.
    if (linhas_ + 6 > LinhasPagina) {
        saida.Write(QByteArray("\f"));
        ImprimeCabecalhoPagina(saida);
        ImprimeCabecalhoNota(saida);
        return;
    }
    const auto nf = [this](const char *c) -> TField & {
        return QueryNF->FieldByName(QString::fromLatin1(c));
    };
    saida.WriteLine();
    saida.WriteLine(Esq(QStringLiteral("Nota Fiscal"), 15) + Esq(QStringLiteral("Data Lan."), 13) +
                    Esq(QStringLiteral("Cod. Forn."), 14) + Esq(QStringLiteral("Fornecedor"), 50));
    // Number and series share one cell: 123 and "1 " print as "123-1". A null date prints as an
    // empty cell, which keeps the columns in place.
    saida.WriteLine(
        Esq(nf("nfnum").AsString() + QStringLiteral("-") + nf("nfserie").AsString().trimmed(), 15) +
        Esq(nf("nfdlan").IsNull()
                ? QString()
                : FormatDateTime(QStringLiteral("dd/mm/yyyy"), nf("nfdlan").AsDateTime()),
            13) +
        Esq(nf("nfparcod").AsString(), 14) + Esq(nf("fornecedor").AsString().trimmed(), 50));
    saida.WriteLine();
    saida.WriteLine(Esq(QStringLiteral("Cod."), 12) + Esq(QStringLiteral("Produto"), 50) +
                    Dir(QStringLiteral("Embalagem"), 25) +
                    Dir(QStringLiteral("Qtde. Entregue"), 25));
    saida.WriteLine();
    linhas_ += 6;
}

void TFormAutRec::ImprimeNotaAutorizacao(TRawPrinter &saida)
{
    ImprimeCabecalhoNota(saida);
    if (QueryNFI->Active()) {
        for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next()) {
            if (linhas_ + 1 > LinhasPagina) {
                saida.Write(QByteArray("\f"));
                ImprimeCabecalhoPagina(saida);
                ImprimeCabecalhoNota(saida);
            }
            ImprimeItemNota(saida);
        }
    }
    ImprimeRodapeNota(saida);
}

void TFormAutRec::ImprimeItemNota(TRawPrinter &saida)
{
    // Cells of 12, 50, 25 and 25 columns, the same widths as the titles in ImprimeCabecalhoNota;
    // change both together.
    saida.WriteLine(Esq(QueryNFI->FieldByName(QStringLiteral("nfipprocod")).AsString(), 12) +
                    Esq(QueryNFI->Fields(1).AsString().trimmed(), 50) +
                    Dir(QueryNFI->FieldByName(QStringLiteral("ssegdes")).AsString().trimmed(), 25) +
                    Dir(QStringLiteral("_________________"), 25));
    ++linhas_;
}

void TFormAutRec::ImprimeRodapeNota(TRawPrinter &saida)
{
    // The separator is not worth a new page: at 57 lines it fits and ends at 60, at 58 it is
    // dropped.
    if (linhas_ + 3 > LinhasPagina)
        return;
    saida.WriteLine(QStringLiteral(" "));
    saida.WriteLine(RepeteCaractere(QLatin1Char('-'), LarguraLinha));
    saida.WriteLine(QStringLiteral(" "));
    linhas_ += 3;
}
