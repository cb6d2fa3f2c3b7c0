/*
 * Shows partner targets in an editable grid whose table, columns, labels and titles all come from
 * a TDesenhoGradeMeta, while the derived form supplies the SELECT through SQLLinhas. The dataset
 * caches its updates: posting a row changes memory, and AfterPost then writes that row to the
 * database. F9 and F10 change one column in all rows, with the row-by-row write suspended by
 * emLote_ and a single transaction at the end. Printing copies the rows into a
 * TListagemMetasParceiro, which draws itself in the preview.
 */
#include "salesforce/GradeMetaParceiro.h"

#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/printing/DMImpressao.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/print/TReportCanvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "salesforce/MetaParceiro.h"

#include <QVBoxLayout>

namespace {

constexpr int AjudaMetas = 108;
// The width of a listing line: 7 for the code, 1 for the dash, 58 for the name, 10 for the value
// and 12 for the mix make 88. The heading uses 66 + 10 + 12, where 66 covers code, dash and name,
// so a width changed in one place must change in the other.
constexpr int Largura = 88;

} // namespace

// ---- The listing ----

QString TListagemMetasParceiro::TextoLinha(const Linha &l)
{
    // Code 42 is written as 00042 inside its 7 positions.
    return AlinhaTexto(FormatFloat(QStringLiteral("00000"), l.Codigo), 7, u'd', true) +
           QLatin1Char('-') + AlinhaTexto(l.Nome, 58, u'e', true) +
           AlinhaTexto(FormatFloat(QStringLiteral("#,##0.00"), l.Valor), 10, u'd', true) +
           AlinhaTexto(FormatFloat(QStringLiteral("00000"), l.Mix), 12, u'd', true);
}

void TListagemMetasParceiro::Desenha(TReportCanvas &canvas) const
{
    canvas.SetFont(QStringLiteral("Courier New"), 10);
    const double altura = canvas.LineHeight();
    const double x = canvas.MarginLeft();
    // Lines that fit between the margins, measured after the font is set because the line height
    // depends on it. It is used only for the closing rule; the rows break by LimiteLinhas.
    const int capacidade =
        int((canvas.PageHeight() - canvas.MarginTop() - canvas.MarginBottom()) / altura);
    double y = canvas.MarginTop();
    int contador = 0;
    // Printing also moves y down one line, so the order of the calls is the order on the page.
    const auto imprime = [&](const QString &texto) {
        canvas.PrintLeft(x, y, texto);
        y += altura;
    };
    const auto cabecalho = [&] {
        y = canvas.MarginTop();
        imprime(AlinhaTexto(Banner, Largura, u'd', true));
        imprime(RepeteCaractere(u'-', Largura));
        imprime(Titulo);
        imprime(QLatin1Char(' ') + AlinhaTexto(TituloCodigo, 66, u'e', true) +
                AlinhaTexto(TituloValor, 10, u'd', true) + AlinhaTexto(TituloMix, 12, u'd', true));
        imprime(QLatin1Char(' ') + RepeteCaractere(u'-', Largura));
        // The heading takes five lines but the count starts at 2, so contador is always three less
        // than the lines printed on the page.
        contador = 2;
    };
    cabecalho();
    for (const Linha &l : Linhas) {
        // With the count starting at 2, a page holds LimiteLinhas - 1 rows: for a limit of 50, the
        // 49th row leaves contador at 51 and the next one opens a new page.
        if (contador > LimiteLinhas) {
            imprime(QLatin1Char(' ') + RepeteCaractere(u'-', 131));
            canvas.NewPage();
            cabecalho();
        }
        imprime(QLatin1Char(' ') + TextoLinha(l));
        ++contador;
    }
    // contador + 3 is the number of lines already on the page. With a capacity of 60 and 55 rows,
    // contador is 57 and the page is full, so the closing rule goes to a new page under its own
    // heading.
    if (contador + 3 >= capacidade) {
        canvas.NewPage();
        cabecalho();
    }
    imprime(QLatin1Char(' ') + RepeteCaractere(u'-', Largura));
}

// ---- The grid ----

TGradeMetaParceiro::TGradeMetaParceiro(const TDesenhoGradeMeta &desenho, QWidget *parent)
    : TFormBase(parent), desenho_(desenho)
{
    setObjectName(desenho_.Nome);
    SetCaption(desenho_.Caption);
    SetKeyPreview(true);
    resize(860, 560);

    QMCLI = new TQuery(&dbvux(), this);
    QMCLI->setObjectName(QStringLiteral("QMCLI"));
    // Posts stay in memory until CommitUpdates or CancelUpdates, which is what lets a refused row
    // or a failed bulk change be undone.
    QMCLI->SetCachedUpdates(true);
    const QStringList &alvos = desenho_.Tabela.Colunas;
    // The order is fixed: code, name, then the targets. The rest of the class relies on it,
    // treating index 2 and above as targets, and desenho_.Rotulos must follow the same order.
    const QStringList nomes = QStringList{desenho_.CampoCodigo, QStringLiteral("pardes")} + alvos;
    for (int i = 0; i < nomes.size(); ++i) {
        // Index 1 is the name, so text; the code and the columns listed in Inteiras are integers;
        // any other target is a float. The type also decides later how a typed value is read.
        const TFieldType tipo = i == 1                                                  ? ftString
                                : i == 0 || desenho_.Tabela.Inteiras.contains(nomes[i]) ? ftInteger
                                                                                        : ftFloat;
        TField &campo = QMCLI->AddField(nomes[i], tipo, i == 1 ? 40 : 0)
                            .SetDisplayLabel(desenho_.Rotulos.value(i));
        // Code and name identify the row and cannot be edited. Targets show two decimals, except
        // integer ones when the design asks for none.
        if (i < 2)
            campo.SetReadOnly(true);
        else if (!(desenho_.InteirasSemDecimais && tipo == ftInteger))
            campo.SetDisplayFormat(QStringLiteral("#,##0.00"));
    }
    DSMCLI = new TDataSource(this);
    DSMCLI->setObjectName(QStringLiteral("DSMCLI"));
    DSMCLI->SetDataSet(QMCLI);
    DSMCLI->SetAutoEdit(true);

    ToolBar1 = CriaBarraBotoes(this);
    // The button exists only when the design asks for it, so code using tbSelecionar has to
    // consider ComSelecionar.
    if (desenho_.ComSelecionar)
        tbSelecionar = AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"),
                                     QStringLiteral("Selecionar"), QStringLiteral("Selecionar"), 4);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir"), 8);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    AdicionaBarraTopo(ToolBar1);
    AdicionaBarraTopo(CriaPainelTitulo(this, desenho_.Titulo));
    StatusBar1->Panels()[0].SetWidth(260);

    auto *coluna = new QVBoxLayout(Cliente());
    // Left empty by this constructor, above the grid and without margins, so it adds no border of
    // its own.
    areaFiltros_ = new QWidget(Cliente());
    areaFiltros_->setObjectName(QStringLiteral("AreaFiltros"));
    auto *filtros = new QVBoxLayout(areaFiltros_);
    filtros->setContentsMargins(0, 0, 0, 0);
    coluna->addWidget(areaFiltros_);
    GroupBoxGrade = new TGroupBox(Cliente());
    GroupBoxGrade->SetName(QStringLiteral("GroupBoxGrade"));
    GroupBoxGrade->SetCaption(desenho_.CaixaGrade);
    auto *caixa = new QVBoxLayout(GroupBoxGrade);
    QList<QPair<QString, QString>> colunasGrade;
    for (const QString &nome : nomes)
        colunasGrade.append({nome, QString()});
    DBGrid1 =
        GradeSomenteLeitura(GroupBoxGrade, QStringLiteral("DBGrid1"), DSMCLI, colunasGrade, true);
    // The grid comes from a helper for read-only grids, so editing has to be switched on again
    // here, both by the property and by the options.
    DBGrid1->SetReadOnly(false);
    // No question before a delete the dataset refuses anyway.
    DBGrid1->SetOptions((DBGrid1->Options() | dgEditing | dgTabs) & ~dgConfirmDelete);
    for (int i : {0, 1}) {
        DBGrid1->Columns()[i]->SetReadOnly(true);
        DBGrid1->Columns()[i]->SetColor(clInfoBk);
    }
    caixa->addWidget(DBGrid1);
    coluna->addWidget(GroupBoxGrade, 1);
    TGridCustomizado::Create(DBGrid1);

    tbImprimir->OnClick = {this, &TGradeMetaParceiro::tbImprimirClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    DBGrid1->OnTitleClick = {this, [](TColumn *c) {
                                 LocalizaPorColuna(c, QStringLiteral("Buscar Meta"),
                                                   Txt("Meta não encontrada."));
                             }};
    // Enter moves to the next column.
    DBGrid1->OnKeyPress = {this,
                           [this](QObject *, QChar &tecla) { AvancaColunaGrid(DBGrid1, tecla); }};
    // Rows are neither added nor removed here.
    QMCLI->BeforeInsert = [](TDataSet &) { Abort(); };
    QMCLI->BeforeDelete = [](TDataSet &) { Abort(); };
    // A table that stores an empty target as 0 shows it so once the row is posted.
    if (desenho_.Tabela.VazioComoZero)
        QMCLI->BeforePost = [this](TDataSet &d) {
            // Runs before the post completes, so the zero is already in the field when LinhaAtual
            // collects the row for the database.
            for (const QString &c : desenho_.Tabela.Colunas)
                if (d.FieldByName(c).IsNull())
                    d.FieldByName(c).SetAsInteger(0);
        };
    QMCLI->AfterPost = [this](TDataSet &) { QMCLIAfterPost(); };
    QMCLI->AfterCancel = [](TDataSet &d) {
        // Only a row the database refused is still pending: giving it up drops the change.
        if (d.UpdatesPending())
            d.CancelUpdates();
    };

    RvSystem1.Units = TReportUnits::Centimetre;
    RvSystem1.AllowSetup = false;
    RvSystem1.DefaultDestination = TRvDestination::Preview;
    RvSystem1.Title = desenho_.TituloPrevia;
}

TGradeMetaParceiro::~TGradeMetaParceiro() = default;

void TGradeMetaParceiro::Seleciona()
{
    QList<Variant> parametros;
    // SQLLinhas returns the statement and fills the list; the values are bound by position, so
    // they must follow the order of the parameters in the text.
    const QString sql = SQLLinhas(parametros);
    QMCLI->Close();
    QMCLI->SQL().SetText(sql);
    for (int i = 0; i < parametros.size(); ++i)
        QMCLI->Params()[i].SetValue(parametros[i]);
    QMCLI->Open();
}

TField *TGradeMetaParceiro::CampoColuna(int coluna) const
{
    // An index outside the grid gives nullptr, and so does a column without a field, so a caller
    // taking the index from the grid's selection has to test the result.
    if (coluna < 0 || coluna >= DBGrid1->Columns().Count())
        return nullptr;
    return QMCLI->FindField(DBGrid1->Columns()[coluna]->FieldName());
}

TLinhaMetaParceiro TGradeMetaParceiro::LinhaAtual() const
{
    TLinhaMetaParceiro linha;
    linha.Codigo = QMCLI->FieldByName(desenho_.CampoCodigo).AsInteger();
    // The values follow the order of Tabela.Colunas, the table description passed with them to
    // GravaMetasParceiro. Value() keeps an empty target as NULL instead of making it 0.
    for (const QString &c : desenho_.Tabela.Colunas)
        linha.Valores << QMCLI->FieldByName(c).Value();
    return linha;
}

void TGradeMetaParceiro::QMCLIAfterPost()
{
    // During a bulk change the rows are collected and written together, so the individual write is
    // skipped.
    if (emLote_)
        return;
    try {
        GravaMetasParceiro(desenho_.Tabela, {LinhaAtual()});
        // Reached only when the write succeeded: the row stops being pending. After a failure it
        // stays pending and goes back to editing with what was typed, and cancelling it then drops
        // the change.
        QMCLI->CommitUpdates();
    } catch (const Exception &e) {
        MostraFalhaGravacao(e);
        VoltaEdicaoAposFalha(QMCLI);
    }
}

void TGradeMetaParceiro::AplicaTodas(TField &campo,
                                     const std::function<Variant(const Variant &)> &novo)
{
    // A row being edited is posted first, with its own write. If the database refuses it,
    // AfterPost puts it back into editing, which is why the state is tested again after the post.
    if (QMCLI->EmEdicao()) {
        QMCLI->Post();
        if (QMCLI->EmEdicao())
            return; // the row was refused: it is shown and stays
    }
    const int linhaAtual = QMCLI->RecNo();
    QList<TLinhaMetaParceiro> linhas;
    // Must be set before the first post of the loop, otherwise each row would be written on its
    // own.
    emLote_ = true;
    QMCLI->DisableControls();
    try {
        for (QMCLI->First(); !QMCLI->Eof(); QMCLI->Next()) {
            QMCLI->Edit();
            campo.SetValue(novo(campo.Value()));
            QMCLI->Post();
            // Collected after the post, so zeros put in by BeforePost are included.
            linhas << LinhaAtual();
        }
        // All rows go in one transaction. If a write throws, Confirmar is not reached and the
        // catch below restores the grid.
        TEscopoTransacao transacao(this);
        GravaMetasParceiro(desenho_.Tabela, linhas);
        transacao.Confirmar();
        // Only after the confirmation: until then the cached changes are what CancelUpdates needs
        // to bring the old values back.
        QMCLI->CommitUpdates();
    } catch (const Exception &e) {
        // A row still open is closed before the cached changes of all the rows are dropped.
        if (QMCLI->EmEdicao())
            QMCLI->Cancel();
        QMCLI->CancelUpdates();
        // Reset before the message is shown; left on, later posts would no longer reach the
        // database.
        emLote_ = false;
        QMCLI->EnableControls();
        MostraFalhaGravacao(e);
        return;
    }
    emLote_ = false;
    if (linhaAtual > 0)
        QMCLI->SetRecNo(linhaAtual);
    QMCLI->EnableControls();
}

void TGradeMetaParceiro::MesmoValor()
{
    if (!QMCLI->Active() || QMCLI->IsEmpty())
        return;
    // The first two columns are the code and the name, so F9 does nothing there.
    TField *campo = DBGrid1->SelectedIndex() >= 2 ? CampoColuna(DBGrid1->SelectedIndex()) : nullptr;
    if (!campo)
        return;
    const QString rotulo = campo->DisplayLabel();
    QString resposta;
    if (!InputQuery(QStringLiteral("Mesmo valor"),
                    QStringLiteral("Atribuir para ") + rotulo + QStringLiteral(" o Valor: "),
                    resposta))
        return;
    Variant valor;
    // The field's type tells the parser whether an integer is expected; valor is filled only for
    // use when the text is accepted.
    if (!LeValorMeta(resposta, campo->DataType() == ftInteger, valor)) {
        MostraMensagem(Txt("Valor inválido."), MENS_ADVERTENCIA);
        return;
    }
    StatusBar1->Panels()[1].SetText(QStringLiteral("Atribuindo para ") + rotulo +
                                    QStringLiteral(" o Valor: ") + resposta);
    // Painted at once, because the bulk change keeps the event loop busy and the status text would
    // not show until it ended.
    repaint();
    AplicaMesmoValor(*campo, valor);
    StatusBar1->Panels()[1].SetText(QString());
}

void TGradeMetaParceiro::ReajusteAutomatico()
{
    // F10 acts only with the cursor on the design's adjustable column. That also means the column
    // exists when its field is used without a null test below.
    if (!QMCLI->Active() || QMCLI->IsEmpty() || DBGrid1->SelectedIndex() != desenho_.ColunaReajuste)
        return;
    TField *campo = CampoColuna(desenho_.ColunaReajuste);
    const QString rotulo = campo->DisplayLabel();
    QString resposta;
    if (!InputQuery(Txt("Reajuste Automático"),
                    QStringLiteral("Reajustar o ") + rotulo + QStringLiteral(" em : %"), resposta))
        return;
    // Text that is not a number becomes 0 and ends the command silently, just like a typed 0. A
    // negative percentage goes on.
    const double percentual = StrToFloatDef(resposta.trimmed(), 0);
    if (percentual == 0)
        return;
    StatusBar1->Panels()[1].SetText(QStringLiteral("Reajustando o ") + rotulo +
                                    QStringLiteral(" em : % ") + resposta);
    repaint();
    AplicaReajuste(percentual);
    StatusBar1->Panels()[1].SetText(QString());
}

void TGradeMetaParceiro::AplicaMesmoValor(TField &campo, const Variant &valor)
{
    AplicaTodas(campo, [valor](const Variant &) { return valor; });
}

void TGradeMetaParceiro::AplicaReajuste(double percentual)
{
    if (percentual == 0)
        return;
    // Takes the column from the design and not from the cursor, so ColunaReajuste must be a valid
    // grid column for a direct caller too.
    AplicaTodas(*CampoColuna(desenho_.ColunaReajuste), [percentual](const Variant &v) {
        // An empty target is not calculated and stays empty, unless the table uses VazioComoZero,
        // in which case the post turns it into 0.
        return VarIsNullOrEmpty(v) ? v : Variant(ReajustaValorMeta(v.AsFloat(), percentual));
    });
}

void TGradeMetaParceiro::tbImprimirClick(QObject *)
{
    if (!QMCLI->Active()) {
        MostraMensagem(Txt("VOCÊ DEVE PRIMEIRO SELECIONAR UM R.C.A E A LOCALIDADE."),
                       MENS_ADVERTENCIA);
        return;
    }
    // Posts the row being edited, so the listing includes what was just typed.
    if (QMCLI->EmEdicao())
        QMCLI->Post();
    TListagemMetasParceiro listagem;
    listagem.Banner = DataExtensoEmpresaRave();
    listagem.Titulo = desenho_.TituloListagem;
    listagem.TituloCodigo = desenho_.TituloCodigoListagem;
    listagem.LimiteLinhas = desenho_.LimiteLinhasListagem;
    const int linhaAtual = QMCLI->RecNo();
    QMCLI->DisableControls();
    // The first listing column is read as a decimal value and the second as an integer mix, so
    // ColunasListagem needs at least two names. The controls are off during the walk to keep the
    // grid from scrolling, and the current row is restored afterwards.
    for (QMCLI->First(); !QMCLI->Eof(); QMCLI->Next())
        listagem.Linhas.append({QMCLI->FieldByName(desenho_.CampoCodigo).AsInteger(),
                                QMCLI->FieldByName(QStringLiteral("pardes")).AsString(),
                                QMCLI->FieldByName(desenho_.ColunasListagem[0]).AsFloat(),
                                QMCLI->FieldByName(desenho_.ColunasListagem[1]).AsInteger()});
    if (linhaAtual > 0)
        QMCLI->SetRecNo(linhaAtual);
    QMCLI->EnableControls();
    // The listing is captured by copy because the handler stays in RvSystem1 after this method's
    // local variable is gone. Margins are in centimetres and must be set before Desenha, which
    // computes the page capacity from them.
    RvSystem1.OnPrint = [listagem](TReportCanvas &canvas) {
        canvas.SetMargins(0.3, 0.6, 0, 0.6);
        listagem.Desenha(canvas);
    };
    RvSystem1.Execute();
}

void TGradeMetaParceiro::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
    // The keys' text, after the start of the form cleared the panel.
    StatusBar1->Panels()[0].SetText(Txt("[F9->Mesmo Valor]  [F10->Ajuste Automático]"));
}

void TGradeMetaParceiro::FormClose(QObject *sender, TCloseAction &action)
{
    FechaFormularioDataSet(this, QMCLI);
    TFormBase::FormClose(sender, action);
}

void TGradeMetaParceiro::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_F9 || key == VK_F10) {
        // Which key it was is saved first, since key is zeroed to mark it as handled before a
        // dialog opens.
        const bool f9 = key == VK_F9;
        key = 0;
        if (f9)
            MesmoValor();
        else
            ReajusteAutomatico();
        return;
    }
    // The base handler is passed as a callback, so TrataTeclasCadastro decides whether it runs;
    // key is captured by reference and is read at the time of that call.
    TrataTeclasCadastro(DSMCLI, key, AjudaMetas, nullptr, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}
