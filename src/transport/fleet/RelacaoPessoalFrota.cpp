/*
 * Builds a page that lists people by category and situation, and exports or prints the result.
 * Selecting runs the statement supplied by the definition and keeps the open query in relacao_,
 * which the grid, the count, the export and the print all share. Printing passes that query and
 * the named parameters to a report project, whose layout is registered separately at the end.
 * Because the cursor is shared too, printing moves the grid's position and has to put it back.
 */
#include "transport/fleet/RelacaoPessoalFrota.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/Exportacao.h"
#include "core/system/UtilSistema.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TBandReport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/Strings.h"
#include "registrations/MontagemTela.h"

#include <QDir>
#include <QGridLayout>

namespace {

// Registration and printing meet through these two names. They are built during static
// initialisation, so the registration must be called after that, not from another file's static
// initialiser.
const QString ProjetoRelMot = QStringLiteral("RelMotSintetico.RAV");
const QString ConexaoRelMot = QStringLiteral("RvQRelMot");

// The first of the fields the dataset has, as shown; '' when it has none.
QString Celula(TDataSet &d, std::initializer_list<const char *> nomes)
{
    // A field that exists but is blank still ends the search; later names are tried only when the
    // field is absent.
    for (const char *nome : nomes)
        if (TField *f = d.FindField(QLatin1String(nome)))
            return f->DisplayText();
    return QString();
}

} // namespace

TRelacaoPessoalFrota::TRelacaoPessoalFrota(QWidget *pagina, const Definicao &definicao)
    : QObject(pagina), def_(definicao)
{
    auto *g = new QGridLayout(pagina);
    EditCategoria = new TEdit(pagina);
    EditCategoria->SetName(QStringLiteral("EditCategoria"));
    EditCategoria->setMaximumWidth(70);
    bbCategoria =
        NovoBotaoLista(pagina, "bbCategoriaRel", QStringLiteral("Listagem de Categorias"));
    bbCategoria->SetEnabled(true);
    EditCategoriaDes = NovaDescricao(pagina, "EditCategoriaDes");
    TCriadorLookup::Create(EditCategoria, {EditCategoriaDes}, bbCategoria,
                           TCriadorSQL::Create(QStringLiteral("cr"), QStringLiteral("crcod"),
                                               QStringLiteral("crdes as Descricao"), this)
                               ->Callback());
    g->addWidget(new TLabel(QStringLiteral("Categoria"), pagina), 0, 0);
    g->addLayout(LinhaControles({EditCategoria, bbCategoria, EditCategoriaDes}), 0, 1);

    RadioGroupSituacao = new TRadioGroup(pagina);
    RadioGroupSituacao->SetName(QStringLiteral("RadioGroupSituacao"));
    RadioGroupSituacao->SetCaption(QStringLiteral("Situação"));
    // The order of the items is the index into the conditions in bbSelecionarClick: 0 all, 1
    // active, 2 inactive.
    RadioGroupSituacao->Items().Add(QStringLiteral("Todos "));
    RadioGroupSituacao->Items().Add(QStringLiteral("Ativo"));
    RadioGroupSituacao->Items().Add(QStringLiteral("Inativo"));
    RadioGroupSituacao->SetColumns(3);
    RadioGroupSituacao->SetItemIndex(0);
    g->addWidget(RadioGroupSituacao, 1, 0, 1, 2, Qt::AlignLeft);

    auto botao = [pagina](const char *nome, const QString &texto) {
        auto *b = new TBitBtn(texto, pagina);
        b->SetName(QLatin1String(nome));
        return b;
    };
    bbSelecionar = botao("bbSelecionar", QStringLiteral("&Selecionar"));
    BitBtn2 = botao("BitBtn2", QStringLiteral("&Exportar"));
    bbImprCob = botao("bbImprCob", QStringLiteral("&Imprimir"));
    bbSelecionar->OnClick = {this, &TRelacaoPessoalFrota::bbSelecionarClick};
    BitBtn2->OnClick = {this, &TRelacaoPessoalFrota::BitBtn2Click};
    bbImprCob->OnClick = {this, &TRelacaoPessoalFrota::bbImprCobClick};
    auto *botoes = LinhaControles({bbSelecionar, BitBtn2, bbImprCob});
    botoes->addStretch(1);
    g->addLayout(botoes, 2, 0, 1, 2);

    ds_ = new TDataSource(this);
    DBGridRelacao = new TDBGrid(pagina);
    DBGridRelacao->SetName(QStringLiteral("DBGridRelacao"));
    // The grid is tied to the data source once; each selection only swaps the dataset behind it.
    DBGridRelacao->SetDataSource(ds_);
    DBGridRelacao->SetReadOnly(true);
    g->addWidget(DBGridRelacao, 3, 0, 1, 2);
    PanelQtde = new TPanel(pagina);
    PanelQtde->SetName(QStringLiteral("PanelQtde"));
    PanelQtde->SetCaption(QString());
    g->addWidget(PanelQtde, 4, 0, 1, 2);
    g->setRowStretch(3, 1);
    g->setColumnStretch(1, 1);
}

TRelacaoPessoalFrota::~TRelacaoPessoalFrota() = default;

void TRelacaoPessoalFrota::bbSelecionarClick(QObject *)
{
    static const char *const situacoes[] = {"", " and parsit = 'A' ", " and parsit = 'I' "};
    // Clamping keeps the index inside the table: -1, no item chosen, becomes 0 and adds no
    // condition.
    const QString situacao =
        QString::fromLatin1(situacoes[qBound(0, RadioGroupSituacao->ItemIndex(), 2)]);
    const QString categoria = EditCategoria->Text().trimmed();
    // The condition and its parameter depend on the same emptiness test, so :0 appears exactly
    // when a value is bound. " 5 " is trimmed and binds 5; text that isn't a number converts to 0
    // and filters on category 0.
    const QString sql =
        def_.SQL(situacao, categoria.isEmpty() ? QString() : QStringLiteral(" and crcod = :0 "));
    // Assigning relacao_ destroys the previous query, so the grid is detached first and never
    // points at a deleted dataset.
    ds_->SetDataSet(nullptr);
    relacao_ = AbreConsultaSQL(sql, categoria.isEmpty() ? Variant() : Variant(categoria.toInt()));
    // The table covers alternative column names, as the statement comes from the definition; names
    // the result lacks are skipped. Labels are set before the dataset is attached, so the grid
    // first sees them in place.
    static const std::pair<const char *, const char *> rotulos[] = {
        {"motparcod", "Código"},    {"parcod", "Código"},   {"pardes", "Nome"},
        {"parcnpjcpf", "CNPJ/CPF"}, {"parcel", "Celular"},  {"motcrcod", "Cat."},
        {"crcod", "Cat."},          {"crdes", "Categoria"}, {"motcnhcat", "C.N.H."}};
    for (const auto &[campo, rotulo] : rotulos)
        if (TField *f = relacao_->FindField(QLatin1String(campo)))
            f->SetDisplayLabel(QString::fromUtf8(rotulo));
    ds_->SetDataSet(relacao_.get());
    PanelQtde->SetCaption(QStringLiteral("Qtde Total: ") +
                          QString::number(relacao_->RecordCount()));
}

void TRelacaoPessoalFrota::BitBtn2Click(QObject *sender)
{
    // Exporting without a list runs the selection first. With one, it writes the last selection,
    // even if the filters were changed since.
    if (!relacao_)
        bbSelecionarClick(sender);
    // The time is written without colons, which Windows file names can't contain: 14:15:30 becomes
    // 141530.
    ExportaParaArquivo(
        *relacao_, QDir(PastaDesktop())
                       .filePath(def_.PrefixoExportacao +
                                 DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy HHmmss"))));
}

void TRelacaoPessoalFrota::bbImprCobClick(QObject *)
{
    // Unlike the export, printing doesn't select by itself: no list and an empty list both end in
    // the warning.
    if (!relacao_ || relacao_->IsEmpty()) {
        MostraMensagem(QStringLiteral("Nao há o que ser Impresso"), MENS_ADVERTENCIA);
        return;
    }
    // Names and values are matched by position, so each name added needs its value added in the
    // same step.
    QStringList nomes, valores;
    if (def_.ImprimeData) {
        nomes << QStringLiteral("Data");
        valores << DataExtensoEmpresaRave();
    }
    nomes << QStringLiteral("Qtde");
    valores << QString::number(relacao_->RecordCount());
    try {
        TDMImpressao impressao;
        // The report reads forward from the cursor of the dataset the grid shows, so it is put on
        // the first row before the run and returned there afterwards.
        relacao_->First();
        impressao.ExecutarProjetoRave(ProjetoRelMot, nomes, valores,
                                      {{ConexaoRelMot, relacao_.get()}});
        relacao_->First();
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
    }
}

void RegistrarProjetoRelMotSintetico()
{
    TDMImpressao::RegistrarProjetoRave(
        ProjetoRelMot, [](TReportCanvas &canvas, const TParametrosRave &p) {
            canvas.SetFont(QStringLiteral("Arial"), 8);
            TBandReport relatorio(canvas);
            relatorio.Top = 1;
            relatorio.Bottom = 28.7;
            // Each title is followed by its left edge and width, with 0.2 between columns: Código
            // runs from 1 to 2.6 and Nome starts at 2.8. The last column ends at 20, where the
            // summary's line ends too.
            relatorio.Columns = {
                {QStringLiteral("Código"), 1, 1.6},       {QStringLiteral("Nome"), 2.8, 6.6},
                {QStringLiteral("CNPJ/CPF"), 9.6, 3},     {QStringLiteral("Celular"), 12.8, 2.2},
                {QStringLiteral("Categoria"), 15.2, 3.6}, {QStringLiteral("C.N.H."), 19, 1}};
            TDataSet *lista = p.DataSet(ConexaoRelMot);
            if (lista)
                lista->First();
            // Called for one row at a time; false ends the listing, at once when there is no open
            // dataset. The pointer is captured by value, while the parameters below are captured
            // by reference, which holds because Execute runs before this callback returns.
            relatorio.NextRow = [lista](QStringList &celulas) {
                if (!lista || !lista->Active() || lista->Eof())
                    return false;
                // The cells must follow the order of Columns. The code is looked up under two
                // names because the lists may name it differently.
                celulas = {Celula(*lista, {"motparcod", "parcod"}),
                           Celula(*lista, {"pardes"}),
                           Celula(*lista, {"parcnpjcpf"}),
                           Celula(*lista, {"parcel"}),
                           Celula(*lista, {"crdes"}),
                           Celula(*lista, {"motcnhcat"})};
                // Moving on after the cells are read is what lets the listing reach its end.
                lista->Next();
                return true;
            };
            relatorio.PageHeader = [&p](TReportCanvas &c, double &y) {
                CabecalhoEmpresaRave(c, p, y, QStringLiteral("Relação Sintética"));
                y += 0.8;
            };
            // The summary advances y by 0.2 + 0.2 + 0.5 = 0.9, which fits the height of 1; a
            // taller summary needs this raised.
            relatorio.SummaryHeight = 1;
            relatorio.Summary = [&p](TReportCanvas &c, double &y) {
                y += 0.2;
                c.Line(1, y, 20, y);
                y += 0.2;
                c.SetFont(QStringLiteral("Arial"), 9, true);
                c.PrintLeft(1, y, QStringLiteral("Qtde: ") + p.Parametro(QStringLiteral("Qtde")));
                y += 0.5;
            };
            // Runs last, once the columns, measures and callbacks it uses are in place.
            relatorio.Execute();
        });
}
