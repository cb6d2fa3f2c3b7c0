/*
 * Reconciles selected register movements with one line of an imported OFX statement. The header
 * edits and Selecao must be filled before the form is shown: FormShow reads them to open the
 * statement summary and to turn the selected lines into grid rows. Scrolling the summary reopens
 * the detail; a double click there chooses the line kept in ofxCod_ and ofxValor_, which is copied
 * to the marked titles and compared with their total. bbImprimirClick repeats the checks against
 * locked rows, stamps the titles and leaves the outcome in Confirmou, TotalCredito and
 * TotalDebito.
 */
#include "finance/cash/FormExtOFX.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/validation/ValidacaoCaixa.h"
#include "finance/receivables/MontagemRegistros.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <tuple>

QPointer<TFormExtOFX> FormExtOFX;

namespace {

constexpr TColor CorConciliadoOfx = 32768; // green
// TColor keeps blue in the high byte: 8388608 is hexadecimal 800000, hence navy and not dark red.
constexpr TColor CorRestanteOfx = 8388608; // navy
const QString FormatoValorOfx = QStringLiteral("#,##0.00");

// Amounts are added and compared as whole cents, because doubles drift: 0.1 + 0.2 is slightly more
// than 0.3 and would fail a "not greater than" test, while 10 + 20 equals 30. Rounding matters
// too: 19.99 * 100 falls just below 1999, and truncation would lose a cent.
qint64 CentavosOfx(double valor)
{
    return std::llround(valor * 100.0);
}

// Builds a query owned by `dono`, with cached updates so that marks can be posted to rows that
// exist in no table. The columns named in `valores` are declared beforehand to give them the money
// format.
TQuery *QueryOfx(QObject *dono, const char *nome, std::initializer_list<const char *> valores)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetCachedUpdates(true);
    for (const char *c : valores)
        q->AddField(QString::fromLatin1(c), ftFloat)
            .SetDisplayFormat(FormatoValorOfx)
            .SetEditFormat(FormatoValorOfx);
    return q;
}

TDataSource *FonteOfx(QObject *dono, const char *nome, TQuery *q)
{
    auto *ds = new TDataSource(dono);
    ds->setObjectName(QString::fromLatin1(nome));
    ds->SetDataSet(q);
    return ds;
}

} // namespace

TFormExtOFX::TFormExtOFX(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormExtOFX"));
    SetCaption(QStringLiteral("Conciliação de Movimentação de Caixa"));
    SetKeyPreview(true);
    resize(1100, 700);
    MontaTela();
}

TFormExtOFX::~TFormExtOFX() = default;

void TFormExtOFX::MontaTela()
{
    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(4, 4, 4, 4);
    auto *caixas = new QGridLayout;
    v->addLayout(caixas);
    // Creates a read-only edit of the header. Without a label the edit is hidden and stays out of
    // the layout, serving as storage: EditCxcod, for one, supplies the register to both statement
    // queries.
    const auto caixa = [this, caixas](int coluna, const char *nome, const char *rotulo,
                                      int largura) {
        auto *e = new TEdit(Cliente());
        e->SetName(QString::fromLatin1(nome));
        e->SetReadOnly(true);
        e->SetColor(clInfoBk);
        e->setMinimumWidth(largura);
        if (rotulo) {
            caixas->addWidget(new TLabel(QString::fromUtf8(rotulo), Cliente()), 0, coluna);
            caixas->addWidget(e, 1, coluna);
        } else {
            e->setVisible(false);
        }
        return e;
    };
    EditCxmvCod = caixa(0, "EditCxmvCod", "Cód", 60);
    EditDtComp = caixa(1, "EditDtComp", "Dt.Comp.", 80);
    EditParDes = caixa(2, "EditParDes", "Parceiro", 220);
    EditCxmvV = caixa(3, "EditCxmvV", "Valor", 90);
    EditTipo = caixa(4, "EditTipo", "Tipo", 80);
    EditCob = caixa(5, "EditCob", "Tipo Cob.", 100);
    EditCxcod = caixa(6, "EditCxcod", nullptr, 0);
    EditDtComp2 = caixa(7, "EditDtComp2", nullptr, 0);
    caixas->setColumnStretch(8, 1);
    LabelFiltro = new TLabel(QStringLiteral("*O filtro é aplicado considerando a data de "
                                            "conciliação entre dois dias atrás e dois dias à "
                                            "frente."),
                             Cliente());
    LabelFiltro->SetName(QStringLiteral("LabelFiltro"));
    v->addWidget(LabelFiltro);

    QSelectedCxmv = QueryOfx(this, "QSelectedCxmv", {"Valor"});
    // The rows come from Selecao alone; inserting from the grid is refused.
    QSelectedCxmv->BeforeInsert = [](TDataSet &) { Abort(); };
    // A posted mark changes the total, so the labels follow each post. Loops that post many rows
    // raise emLote_ to hold this back.
    QSelectedCxmv->AfterPost = [this](TDataSet &) { AtualizaTotais(); };
    QSelectedCxmv->AfterDelete = [this](TDataSet &) { AtualizaTotais(); };
    DsSelectedCxmv = FonteOfx(this, "DsSelectedCxmv", QSelectedCxmv);
    GroupBoxTitulos = new TGroupBox(QStringLiteral("Títulos selecionados"), Cliente());
    GroupBoxTitulos->setObjectName(QStringLiteral("GroupBoxTitulos"));
    auto *t = new QVBoxLayout(GroupBoxTitulos);
    // The mark must remain the first column, since the title click and the caption updates address
    // it as Items(0).
    DBGridSelectedCxmv =
        GradeSomenteLeitura(GroupBoxTitulos, QStringLiteral("DBGridSelectedCxmv"), DsSelectedCxmv,
                            {{"check", " ", 18},
                             {"CxmvCod", "Código", 70},
                             {"DtComp", "Dt.Comp.", 80},
                             {"Valor", "Valor", 90},
                             {"Tipo", "Tipo", 35},
                             {"OfxCandidate", "OFX", 140},
                             {"OfxCod", "Cód. OFX", 70},
                             {"Descricao", "Descrição", 220}});
    DBGridSelectedCxmv->OnDblClick = {this, &TFormExtOFX::DBGridSelectedCxmvDblClick};
    DBGridSelectedCxmv->OnTitleClick = {this, &TFormExtOFX::DBGridSelectedCxmvTitleClick};
    t->addWidget(DBGridSelectedCxmv);
    v->addWidget(GroupBoxTitulos, 1);

    auto *extratos = new QHBoxLayout;
    v->addLayout(extratos, 1);
    QCxmvOfx = QueryOfx(this, "QCxmvOfx", {"cxmvofxtrnamt", "conciliado", "restante"});
    DsCxmvOfx = FonteOfx(this, "DsCxmvOfx", QCxmvOfx);
    GroupBoxOfx = new TGroupBox(QStringLiteral("Extrato OFX"), Cliente());
    GroupBoxOfx->setObjectName(QStringLiteral("GroupBoxOfx"));
    auto *o = new QVBoxLayout(GroupBoxOfx);
    DBGrid1 = GradeSomenteLeitura(GroupBoxOfx, QStringLiteral("DBGrid1"), DsCxmvOfx,
                                  {{"cxmvofxdtposted", "Dt.Comp.", 110},
                                   {"cxmvofxtrntype", "Tipo", 35},
                                   {"cxmvofxtrnamt", "Valor", 85},
                                   {"conciliado", "Conciliado", 85},
                                   {"restante", "Restante", 85}});
    // A reconciled part above 0 in green, a rest above 0 in navy (white on the selected cell
    // of the focused grid).
    DBGrid1->OnDrawColumnCell = {
        this, [this](QObject *, const QRect &rect, int, TColumn *coluna, TGridDrawState estado) {
            if (!coluna || !QCxmvOfx->Active() || QCxmvOfx->IsEmpty())
                return;
            const QString campo = coluna->FieldName().toLower();
            // Black serves for the other columns and for amounts of zero or less.
            TColor cor = clBlack;
            if (campo == QLatin1String("conciliado") && QCxmvOfx->FieldByName(campo).AsFloat() > 0)
                cor = CorConciliadoOfx;
            else if (campo == QLatin1String("restante") &&
                     QCxmvOfx->FieldByName(campo).AsFloat() > 0)
                cor = CorRestanteOfx;
            DBGrid1->Canvas().Brush().SetColor(
                (estado & gdSelected) && DBGrid1->hasFocus() ? clHighlight : clWindow);
            DesenhaCelulaGrid(DBGrid1, cor, rect, this, estado, coluna);
        }};
    o->addWidget(DBGrid1);
    extratos->addWidget(GroupBoxOfx, 2);

    QCxmvOfxDet = QueryOfx(this, "QCxmvOfxDet", {"cxmvofxtrnamt"});
    DsCxmvOfxDet = FonteOfx(this, "DsCxmvOfxDet", QCxmvOfxDet);
    GroupBoxOfxDet = new TGroupBox(QStringLiteral("Extrato OFX - Detalhado"), Cliente());
    GroupBoxOfxDet->setObjectName(QStringLiteral("GroupBoxOfxDet"));
    auto *d = new QVBoxLayout(GroupBoxOfxDet);
    DBGrid2 = GradeSomenteLeitura(GroupBoxOfxDet, QStringLiteral("DBGrid2"), DsCxmvOfxDet,
                                  {{"check", " ", 18},
                                   {"cxmvofxtrnamt", "Valor", 85},
                                   {"cxmvofxchecknum", "Documento", 110},
                                   {"cxmvofxmemo", "Descrição", 260}});
    DBGrid2->OnDblClick = {this, &TFormExtOFX::DBGrid2DblClick};
    d->addWidget(DBGrid2);
    extratos->addWidget(GroupBoxOfxDet, 3);
    // Connected after QCxmvOfxDet exists, because the handler closes and reopens that query.
    QCxmvOfx->AfterScroll = {this, [this](TDataSet &) { QCxmvOfxAfterScroll(); }};

    auto *rodape = new QHBoxLayout;
    v->addLayout(rodape);
    // The loop works on the addresses of the label members, so creating a label here also sets its
    // member.
    for (auto [rotulo, nome] : {std::pair{&LabelTotalTitulos, "LabelTotalTitulos"},
                                std::pair{&LabelTotalOfx, "LabelTotalOfx"},
                                std::pair{&LabelDiferenca, "LabelDiferenca"}}) {
        *rotulo = new TLabel(QString(), Cliente());
        (*rotulo)->SetName(QString::fromLatin1(nome));
        (*rotulo)->setMinimumWidth(220);
        rodape->addWidget(*rotulo);
        rodape->addSpacing(24);
    }
    rodape->addStretch(1);
    bbImprimir = new TBitBtn(QStringLiteral("&Conciliar"), Cliente());
    bbImprimir->SetName(QStringLiteral("bbImprimir"));
    bbImprimir->OnClick = {this, &TFormExtOFX::bbImprimirClick};
    rodape->addWidget(bbImprimir);
    // No titles are loaded yet, so their total shows as zero; the call gives the labels their
    // first text.
    AtualizaTotais();
}

// The order of the seven fields is a contract with CarregaTitulosSelecionados, which reads them
// back by position: code, company, value, nature, register, date, partner. The date is written as
// yyyy-MM-dd, the layout DataISOParaData expects.
QString TFormExtOFX::LinhaSelecao(int codigo, int empresa, double valor, const QString &natureza,
                                  int caixa, const QDate &conciliacao, const QString &parceiro)
{
    return Format(QStringLiteral("%d|%d|%f|%s|%d|%s|%s"),
                  {Variant(codigo), Variant(empresa), Variant(valor), Variant(natureza),
                   Variant(caixa), Variant(conciliacao.toString(QStringLiteral("yyyy-MM-dd"))),
                   Variant(parceiro)});
}

// Splits a line the way a delimited string list does. Quotes protect blanks and delimiters inside
// a field; outside them a blank ends a field just as the delimiter does, and blanks around fields
// are skipped. For example, 1|"a b"| gives three fields: 1, a b and an empty one. An empty text
// gives no fields.
QStringList TFormExtOFX::CamposDelimitados(const QString &texto, QChar delimitador)
{
    QStringList campos;
    const auto branco = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= ' '; };
    const QChar aspas = QLatin1Char('"');
    int i = 0;
    const int n = int(texto.size());
    while (i < n && branco(texto.at(i)))
        ++i;
    while (i < n) {
        QString campo;
        if (texto.at(i) == aspas) {
            ++i;
            while (i < n) {
                if (texto.at(i) == aspas) {
                    // Two quotes in a row inside a quoted field stand for one literal quote; a
                    // single one closes the field.
                    if (i + 1 < n && texto.at(i + 1) == aspas) {
                        campo += aspas;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                campo += texto.at(i++);
            }
        } else {
            const int inicio = i;
            // Stops at once when a delimiter comes first, so a||b yields an empty field between a
            // and b.
            while (i < n && texto.at(i).unicode() > ' ' && texto.at(i) != delimitador)
                ++i;
            campo = texto.mid(inicio, i - inicio);
        }
        campos << campo;
        while (i < n && branco(texto.at(i)))
            ++i;
        if (i < n && texto.at(i) == delimitador) {
            // A delimiter at the very end announces one more, empty field, which the outer loop
            // would no longer reach.
            if (i + 1 == n)
                campos << QString();
            ++i;
            while (i < n && branco(texto.at(i)))
                ++i;
        }
    }
    return campos;
}

// Reads year, month and day from fixed positions and ignores what follows, so 2024-03-15 10:00
// gives 15 March 2024. The separators are not examined. Text shorter than ten characters, or with
// parts out of range, gives DataZero.
QDate TFormExtOFX::DataISOParaData(const QString &texto)
{
    if (texto.size() > 9) {
        const int ano = texto.mid(0, 4).toInt();
        const int mes = texto.mid(5, 2).toInt();
        const int dia = texto.mid(8, 2).toInt();
        if (ano > 0 && mes >= 1 && mes <= 12 && dia >= 1 && dia <= 31) {
            // The range test above lets 30 February through; isValid turns it down and the result
            // becomes DataZero.
            const QDate data(ano, mes, dia);
            if (data.isValid())
                return data;
        }
    }
    return DataZero();
}

// An empty or unreadable date falls back to the current date, so the summary always has a period
// to search.
QDate TFormExtOFX::DataComparacao() const
{
    return StrToDateDef(EditDtComp->Text().trimmed(), Date());
}

// The match is exact: only "CREDITO" gives C, and any other text, including an empty edit, gives
// D. Summary and detail both use it, which keeps them on the same nature.
QString TFormExtOFX::TipoSelecao() const
{
    return EditTipo->Text().trimmed() == QLatin1String("CREDITO") ? QStringLiteral("C")
                                                                  : QStringLiteral("D");
}

// The statement is opened first, from the header edits. The choice is then cleared before the
// titles are loaded, so that they start without a candidate line, and the totals come last because
// they need both sides.
void TFormExtOFX::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    AbreResumoOfx();
    todosMarcados_ = false;
    ofxCod_ = 0;
    ofxValor_ = 0;
    CarregaTitulosSelecionados();
    AtualizaCandidatosOFX();
    AtualizaTotais();
    // The partner edit is reused to show how many lines were handed over in Selecao.
    EditParDes->SetText(
        Format(QStringLiteral("%d títulos selecionados"), {Variant(int(Selecao.size()))}));
}

// The lines of the register and nature posted within two days of the comparison date (whole
// days), summed per posting moment, with what is already reconciled on that day and the rest.
void TFormExtOFX::AbreResumoOfx()
{
    const QDate comparacao = DataComparacao();
    // The detail depends on the summary's current row, so it is closed along with it before the
    // period changes.
    QCxmvOfxDet->Close();
    QCxmvOfx->Close();
    // The reconciled amount is computed per statement line but grouped, not summed, so it counts
    // once for a group. Two lines of 100.00 and 50.00 posted at the same moment, with 30.00
    // reconciled that day, show 150.00, 30.00 and a rest of 120.00.
    QCxmvOfx->SQL().SetText(QStringLiteral(
        "select cxmvofxempparcod, cxmvofxcxcod, cxmvofxdtposted, cxmvofxtrntype, "
        "sum(cxmvofxtrnamt) as cxmvofxtrnamt, conciliado as conciliado, sum(cxmvofxtrnamt) - "
        "conciliado as restante from (select o.*, (select coalesce(sum(cxmvv),0) from cxmv where "
        "cxmvsta <> 'X' and cxmvcheckdt is not null and cxmvcxcod = o.cxmvofxcxcod and "
        "cxmv_d_conc = date(o.cxmvofxdtposted) and cxmvtipo = o.cxmvofxtrntype) as conciliado "
        "from cxmvofx o where o.cxmvofxtrntype = :tipo and cast(o.cxmvofxdtposted as date) "
        "between :dti and :dtf) a where a.cxmvofxcxcod in (:caixa) group by cxmvofxempparcod, "
        "cxmvofxcxcod, cxmvofxdtposted, cxmvofxtrntype, conciliado order by cxmvofxempparcod, "
        "cxmvofxcxcod, cxmvofxdtposted, cxmvofxtrntype, conciliado"));
    QCxmvOfx->ParamByName(QStringLiteral("tipo")).SetAsString(TipoSelecao());
    // Two days on either side, both included: a comparison date of 10 May lists 8 to 12 May.
    QCxmvOfx->ParamByName(QStringLiteral("dti")).SetAsDate(comparacao.addDays(-2));
    QCxmvOfx->ParamByName(QStringLiteral("dtf")).SetAsDate(comparacao.addDays(2));
    QCxmvOfx->ParamByName(QStringLiteral("caixa"))
        .SetAsInteger(StrToIntDef(EditCxcod->Text().trimmed(), 0));
    AbreTabela(*QCxmvOfx);
    QCxmvOfx->First();
    // Called directly so that the detail matches the summary even if opening it fired no scroll;
    // with an empty summary it just leaves the detail closed.
    QCxmvOfxAfterScroll();
}

// Builds an in-memory list as a union of bound rows. The first select returns nothing because of 1
// = 0, but it fixes the column names and types and keeps the statement valid when Selecao is
// empty. The following selects bring one row per usable line, already marked "X" and with no
// statement line attached.
void TFormExtOFX::CarregaTitulosSelecionados()
{
    // Every line becomes one row of bound values; nothing of the lines is written into the
    // statement.
    QString sql = QStringLiteral(
        "select cast(0 as integer) as \"CxmvCod\", cast(0 as integer) as \"EmpParCod\", cast(0 "
        "as numeric(15,2)) as \"Valor\", cast('' as character(1)) as \"Tipo\", cast(0 as "
        "integer) as \"CxCod\", cast('1900-01-01' as date) as \"DtComp\", cast('' as "
        "character(1)) as \"check\", cast('' as varchar(100)) as \"Descricao\", cast(0 as "
        "integer) as \"OfxCod\", cast('' as varchar(255)) as \"OfxCandidate\" from cxmv where 1 "
        "= 0");
    QList<QStringList> linhas;
    for (const QString &linha : Selecao) {
        const QStringList campos = CamposDelimitados(linha);
        // A line with fewer than seven fields is passed over, since position 6 is read below.
        if (campos.size() <= 6)
            continue;
        // Numbered by accepted lines, not by position in Selecao, so the names match the binding
        // loop below. If the second of three lines is skipped, the parameters end in 0 and 1,
        // without a gap.
        const QString n = QString::number(linhas.size());
        sql += QStringLiteral(" union all select cast(:c%1 as integer), cast(:e%1 as integer), "
                              "cast(:v%1 as numeric(15,2)), cast(:t%1 as character(1)), cast(:x%1 "
                              "as integer), cast(:d%1 as date), cast('X' as character(1)), "
                              "cast(:p%1 as varchar(100)), 0, ''")
                   .arg(n);
        linhas << campos;
    }
    QSelectedCxmv->Close();
    QSelectedCxmv->SQL().SetText(sql);
    for (int i = 0; i < linhas.size(); ++i) {
        const QStringList &c = linhas.at(i);
        const QString n = QString::number(i);
        // Bound by field position in the order LinhaSelecao writes; a date that cannot be read is
        // bound as DataZero.
        QSelectedCxmv->ParamByName(QStringLiteral("c") + n).SetAsInteger(StrToInt(c.at(0)));
        QSelectedCxmv->ParamByName(QStringLiteral("e") + n).SetAsInteger(StrToInt(c.at(1)));
        QSelectedCxmv->ParamByName(QStringLiteral("v") + n).SetAsFloat(StrToFloat(c.at(2)));
        QSelectedCxmv->ParamByName(QStringLiteral("t") + n).SetAsString(c.at(3).left(1));
        QSelectedCxmv->ParamByName(QStringLiteral("x") + n).SetAsInteger(StrToInt(c.at(4)));
        QSelectedCxmv->ParamByName(QStringLiteral("d") + n).SetAsDate(DataISOParaData(c.at(5)));
        QSelectedCxmv->ParamByName(QStringLiteral("p") + n).SetAsString(c.at(6));
    }
    AbreTabela(*QSelectedCxmv);
    QSelectedCxmv->First();
    // The rows arrive marked, so the flag and the caption say so and the first title click unmarks
    // them.
    todosMarcados_ = true;
    if (TColumn *marca = DBGridSelectedCxmv->Columns().Items(0))
        marca->Title().SetCaption(QStringLiteral("X"));
}

void TFormExtOFX::QCxmvOfxAfterScroll()
{
    // Closed before the test, so that an empty summary does not leave the previous row's detail on
    // screen.
    QCxmvOfxDet->Close();
    if (!QCxmvOfx->Active() || QCxmvOfx->IsEmpty())
        return;
    const QDateTime lancamento =
        QCxmvOfx->FieldByName(QStringLiteral("cxmvofxdtposted")).AsDateTime();
    // Both limits receive the same moment, so "between" acts as an equality and lists the lines
    // grouped in the current summary row. Lines whose memo contains "saldo total", in upper or
    // lower case, do not appear and so cannot be chosen.
    QCxmvOfxDet->SQL().SetText(QStringLiteral(
        "select cast( '' as character(1)) as \"check\", cxmvofxcod, cxmvofxtrntype, "
        "cxmvofxdtposted, cxmvofxtrnamt, cxmvofxchecknum, limpastring(cxmvofxmemo) as "
        "cxmvofxmemo from cxmvofx where cxmvofxmemo not ilike '%saldo total%' and "
        "cxmvofxdtposted between :dti and :dtf and cxmvofxtrntype = :tipo and cxmvofxcxcod in "
        "(:caixa) order by cxmvofxcod"));
    QCxmvOfxDet->ParamByName(QStringLiteral("dti")).SetAsDateTime(lancamento);
    QCxmvOfxDet->ParamByName(QStringLiteral("dtf")).SetAsDateTime(lancamento);
    QCxmvOfxDet->ParamByName(QStringLiteral("tipo")).SetAsString(TipoSelecao());
    QCxmvOfxDet->ParamByName(QStringLiteral("caixa"))
        .SetAsInteger(StrToIntDef(EditCxcod->Text().trimmed(), 0));
    AbreTabela(*QCxmvOfxDet);
    // The choice outlives the detail rows: scrolling away and back reopens the query with empty
    // marks, and this restores the "X" from ofxCod_.
    MarcaLinhaEscolhida();
}

// The chosen line shows "X", every other " "; the cursor on the chosen line when listed.
void TFormExtOFX::MarcaLinhaEscolhida()
{
    if (!QCxmvOfxDet->Active())
        return;
    QCxmvOfxDet->DisableControls();
    for (QCxmvOfxDet->First(); !QCxmvOfxDet->Eof(); QCxmvOfxDet->Next()) {
        // The test on ofxCod_ matters because 0 means that no line is chosen.
        const bool escolhida =
            ofxCod_ > 0 &&
            QCxmvOfxDet->FieldByName(QStringLiteral("cxmvofxcod")).AsInteger() == ofxCod_;
        QCxmvOfxDet->Edit();
        QCxmvOfxDet->FieldByName(QStringLiteral("check"))
            .SetAsString(escolhida ? QStringLiteral("X") : QStringLiteral(" "));
        QCxmvOfxDet->Post();
    }
    // When the chosen line belongs to another summary row, the search fails and the cursor goes to
    // the first row.
    if (ofxCod_ <= 0 || !QCxmvOfxDet->Locate(QStringLiteral("cxmvofxcod"), Variant(ofxCod_)))
        QCxmvOfxDet->First();
    QCxmvOfxDet->EnableControls();
}

// One line at most is chosen. A double click on another line replaces the choice, and on the
// chosen line it clears it. Marks, totals and the candidate on the titles are refreshed
// afterwards, since all three derive from ofxCod_ and ofxValor_.
void TFormExtOFX::DBGrid2DblClick(QObject *)
{
    if (!QCxmvOfxDet->Active() || QCxmvOfxDet->IsEmpty())
        return;
    const int codigo = QCxmvOfxDet->FieldByName(QStringLiteral("cxmvofxcod")).AsInteger();
    if (codigo == ofxCod_) {
        ofxCod_ = 0;
        ofxValor_ = 0;
    } else {
        ofxCod_ = codigo;
        ofxValor_ = QCxmvOfxDet->FieldByName(QStringLiteral("cxmvofxtrnamt")).AsFloat();
    }
    MarcaLinhaEscolhida();
    AtualizaTotais();
    AtualizaCandidatosOFX();
    if (ofxCod_ > 0)
        QCxmvOfxDet->Locate(QStringLiteral("cxmvofxcod"), Variant(ofxCod_));
}

void TFormExtOFX::DBGridSelectedCxmvDblClick(QObject *)
{
    if (!QSelectedCxmv->Active() || QSelectedCxmv->IsEmpty())
        return;
    TField &check = QSelectedCxmv->FieldByName(QStringLiteral("check"));
    const bool marcar = check.AsString() != QStringLiteral("X");
    QSelectedCxmv->Edit();
    check.SetAsString(marcar ? QStringLiteral("X") : QStringLiteral(" "));
    // This post already refreshes the totals through AfterPost. The candidate still has to be
    // copied, because a row marked just now may hold an older choice or none.
    QSelectedCxmv->Post();
    AtualizaCandidatosOFX();
}

void TFormExtOFX::DBGridSelectedCxmvTitleClick(TColumn *coluna)
{
    if (!coluna || coluna != DBGridSelectedCxmv->Columns().Items(0) || !QSelectedCxmv->Active())
        return;
    todosMarcados_ = !todosMarcados_;
    coluna->Title().SetCaption(todosMarcados_ ? QStringLiteral("X") : QStringLiteral(" "));
    // With `soMarcados` false the mark is written to all rows, whatever they had, so singly ticked
    // rows end up in step with the title.
    MarcaTodos(todosMarcados_ ? QStringLiteral("X") : QStringLiteral(" "), false);
    AtualizaCandidatosOFX();
}

// Writes the current choice on the marked titles, or clears it from them when nothing is chosen.
// Unmarked rows keep their old value, which does no harm: bbImprimirClick reads marked rows only,
// and marking a row brings it up to date here.
void TFormExtOFX::AtualizaCandidatosOFX()
{
    if (!QSelectedCxmv->Active() || QSelectedCxmv->IsEmpty())
        return;
    const QString candidato =
        ofxCod_ > 0 ? Format(QStringLiteral("#%d %.2f"), {Variant(ofxCod_), Variant(ofxValor_)})
                    : QString();
    const TBookmark volta = QSelectedCxmv->GetBookmark();
    // Without the flag, each post would start AtualizaTotais, which walks the same query: n
    // changed rows would cost n full passes. The marks do not change here, so no new total is
    // needed at the end.
    emLote_ = true;
    QSelectedCxmv->DisableControls();
    for (QSelectedCxmv->First(); !QSelectedCxmv->Eof(); QSelectedCxmv->Next()) {
        if (QSelectedCxmv->FieldByName(QStringLiteral("check")).AsString() != QStringLiteral("X"))
            continue;
        TField &cod = QSelectedCxmv->FieldByName(QStringLiteral("OfxCod"));
        TField &texto = QSelectedCxmv->FieldByName(QStringLiteral("OfxCandidate"));
        // Rows that already carry this candidate are not posted again.
        if (cod.AsInteger() == ofxCod_ && texto.AsString() == candidato)
            continue;
        QSelectedCxmv->Edit();
        cod.SetAsInteger(ofxCod_);
        texto.SetAsString(candidato);
        QSelectedCxmv->Post();
    }
    emLote_ = false;
    QSelectedCxmv->GotoBookmark(volta);
    QSelectedCxmv->EnableControls();
}

void TFormExtOFX::AtualizaTotais()
{
    // A loop that marks every row totals once at its end.
    if (emLote_)
        return;
    // Summed in cents and converted back once, so that rounding errors do not build up over the
    // rows.
    qint64 titulos = 0;
    if (QSelectedCxmv->Active() && !QSelectedCxmv->IsEmpty()) {
        // The loop moves the query's own cursor, so the user's row is remembered and restored
        // before the grid is enabled again.
        const TBookmark volta = QSelectedCxmv->GetBookmark();
        QSelectedCxmv->DisableControls();
        for (QSelectedCxmv->First(); !QSelectedCxmv->Eof(); QSelectedCxmv->Next())
            if (QSelectedCxmv->FieldByName(QStringLiteral("check")).AsString() ==
                QStringLiteral("X"))
                titulos +=
                    CentavosOfx(QSelectedCxmv->FieldByName(QStringLiteral("Valor")).AsFloat());
        QSelectedCxmv->GotoBookmark(volta);
        QSelectedCxmv->EnableControls();
    }
    const double total = double(titulos) / 100.0;
    LabelTotalTitulos->SetCaption(Format(QStringLiteral("Total títulos: R$ %n"), {Variant(total)}));
    LabelTotalOfx->SetCaption(Format(QStringLiteral("Total OFX: R$ %n"), {Variant(ofxValor_)}));
    // Statement line minus titles. A line of 500.00 with titles of 300.00 and 150.00 shows 50.00
    // still open; titles of 520.00 show -20.00, a case bbImprimirClick refuses.
    LabelDiferenca->SetCaption(
        Format(QStringLiteral("Diferença: R$ %n"), {Variant(ofxValor_ - total)}));
}

// Gives every row's mark `valor` ("X" or " "), or only the marked rows' when `soMarcados`, with
// the totals counted once at the end; the cursor stays where it was.
void TFormExtOFX::MarcaTodos(const QString &valor, bool soMarcados)
{
    if (!QSelectedCxmv->Active() || QSelectedCxmv->IsEmpty())
        return;
    const TBookmark volta = QSelectedCxmv->GetBookmark();
    emLote_ = true;
    QSelectedCxmv->DisableControls();
    try {
        for (QSelectedCxmv->First(); !QSelectedCxmv->Eof(); QSelectedCxmv->Next()) {
            TField &check = QSelectedCxmv->FieldByName(QStringLiteral("check"));
            if (soMarcados && check.AsString() != QStringLiteral("X"))
                continue;
            QSelectedCxmv->Edit();
            check.SetAsString(valor);
            QSelectedCxmv->Post();
        }
    } catch (...) {
        // The flag must also be lowered on failure; left raised, it would keep AtualizaTotais from
        // ever updating the labels again.
        emLote_ = false;
        QSelectedCxmv->EnableControls();
        throw;
    }
    emLote_ = false;
    QSelectedCxmv->GotoBookmark(volta);
    QSelectedCxmv->EnableControls();
    AtualizaTotais();
}

// Works in two stages. The marked rows are first checked as they stand on screen, without touching
// the database. Then, in one transaction, the statement line and the titles are locked and read
// again, and the same limit is applied to the stored values. The update is the last statement
// before the commit, so a refusal at any earlier point happens before anything is written.
void TFormExtOFX::bbImprimirClick(QObject *)
{
    if (!QSelectedCxmv->Active() || QSelectedCxmv->IsEmpty())
        throw Exception(QStringLiteral("Nenhum título selecionado para conciliação."));
    struct TituloOfx
    {
        int movimento;
        int empresa;
        int ofx;
        QString tipo;
        double valor;
    };
    // Copied out of the grid so that the checks and the transaction do not depend on the cursor,
    // which returns to its row right after the loop.
    QList<TituloOfx> marcados;
    qint64 soma = 0;
    const TBookmark volta = QSelectedCxmv->GetBookmark();
    for (QSelectedCxmv->First(); !QSelectedCxmv->Eof(); QSelectedCxmv->Next()) {
        if (QSelectedCxmv->FieldByName(QStringLiteral("check")).AsString() != QStringLiteral("X"))
            continue;
        const double valor = QSelectedCxmv->FieldByName(QStringLiteral("Valor")).AsFloat();
        marcados << TituloOfx{QSelectedCxmv->FieldByName(QStringLiteral("CxmvCod")).AsInteger(),
                              QSelectedCxmv->FieldByName(QStringLiteral("EmpParCod")).AsInteger(),
                              QSelectedCxmv->FieldByName(QStringLiteral("OfxCod")).AsInteger(),
                              QSelectedCxmv->FieldByName(QStringLiteral("Tipo")).AsString(), valor};
        soma += CentavosOfx(valor);
    }
    QSelectedCxmv->GotoBookmark(volta);
    if (marcados.isEmpty())
        throw Exception(QStringLiteral("Selecione pelo menos um título no grid de títulos."));
    if (ofxCod_ <= 0)
        throw Exception(QStringLiteral("Selecione um lançamento OFX no extrato detalhado (duplo "
                                       "clique no \"Detalhado\")."));
    const QString excede = QStringLiteral(
        "O valor dos títulos selecionados não pode ser maior que o valor do OFX selecionado.");
    // Equality passes: a line of 100.00 accepts titles of 60.00 and 40.00, but not of 60.00 and
    // 40.01.
    if (soma > CentavosOfx(ofxValor_))
        throw Exception(excede);
    // Keeps the marked titles to which a statement line was assigned; the others take no further
    // part.
    QList<TituloOfx> titulos;
    for (const TituloOfx &t : marcados)
        if (t.ofx > 0)
            titulos << t;
    if (titulos.isEmpty())
        throw Exception(QStringLiteral("Nenhum título selecionado possui lançamento OFX "
                                       "correspondente. Nada foi conciliado."));

    int conciliados = 0;
    double credito = 0;
    double debito = 0;
    {
        // The scope has its own block so that the transaction is over, and its locks released,
        // before the success message waits for the user.
        TEscopoTransacao transacao(this);
        // The line first: two runs on one line wait for each other, and each counts what the
        // other attached.
        const std::unique_ptr<TQuery> linha = AbreConsultaSQL(
            QStringLiteral("select cxmvofxtrnamt, cast(cxmvofxdtposted as date) as dia from "
                           "cxmvofx where cxmvofxcod = :0 for update"),
            Variant(ofxCod_));
        if (linha->IsEmpty())
            throw Exception(QStringLiteral("Lançamento OFX não encontrado."));
        // The line's day becomes the value date of the titles, and its stored amount replaces the
        // one remembered on screen for the final limit.
        const QDate diaLinha = linha->FieldByName(QStringLiteral("dia")).AsDate();
        const double valorLinha = linha->FieldByName(QStringLiteral("cxmvofxtrnamt")).AsFloat();
        // Then the titles still unreconciled, in code order (a title another workstation
        // stamped meanwhile keeps that stamp).
        QStringList codigos, empresas;
        // Two parallel lists that unnest pairs by position: codes {10,11} with companies {1,2}
        // become (10,1) and (11,2). Both need the same length and order. They are built from
        // integers, so no text from the grid gets into the arrays.
        for (const TituloOfx &t : titulos) {
            codigos << QString::number(t.movimento);
            empresas << QString::number(t.empresa);
        }
        // Rows with status 'X' or an existing stamp drop out, so fewer titles may come back than
        // were marked: of three marked, one stamped elsewhere leaves two to reconcile. Ordering by
        // code makes overlapping runs lock in the same sequence instead of blocking one another.
        // "dia" is the present value date or, without one, the launch day.
        const std::unique_ptr<TQuery> livres = AbreConsultaSQL(
            QStringLiteral("select c.cxmvcod, c.cxmvempparcod, c.cxmvcxcod, c.cxmvv, c.cxmvtipo, "
                           "coalesce(c.cxmv_d_conc, cast(c.cxmvdlanc as date)) as dia from cxmv c "
                           "join unnest(cast(:0 as integer[]), cast(:1 as integer[])) as "
                           "v(cxmvcod, cxmvempparcod) on v.cxmvcod = c.cxmvcod and "
                           "v.cxmvempparcod = c.cxmvempparcod where c.cxmvsta <> 'X' and "
                           "c.cxmvcheckdt is null order by c.cxmvcod for update of c"),
            VarArrayOf({Variant(QStringLiteral("{") + codigos.join(QLatin1Char(',')) +
                                QStringLiteral("}")),
                        Variant(QStringLiteral("{") + empresas.join(QLatin1Char(',')) +
                                QStringLiteral("}"))}));
        // With some titles left the run goes on with those; it stops here only when none is free.
        if (livres->IsEmpty())
            throw Exception(QStringLiteral("Os títulos selecionados já foram conciliados."));
        qint64 somaLivres = 0;
        QString valores;
        // The first two values are :0, the stamp time, and :1, the user. The titles' values are
        // appended after them, and their numbers are taken from the size of this list, so the
        // order must be kept.
        QList<Variant> parametros{Variant(DataHoraServidor()), Variant(Sessao.CodigoUsuario)};
        for (livres->First(); !livres->Eof(); livres->Next()) {
            const int empresa = livres->FieldByName(QStringLiteral("cxmvempparcod")).AsInteger();
            const int caixa = livres->FieldByName(QStringLiteral("cxmvcxcod")).AsInteger();
            // Moving the value date may neither leave nor enter a closed day.
            if (CaixaFechadoNaData(empresa, caixa,
                                   livres->FieldByName(QStringLiteral("dia")).AsDate()) ||
                CaixaFechadoNaData(empresa, caixa, diaLinha))
                throw Exception(
                    QStringLiteral("Data de Conciliação não permitida. Caixa fechado."));
            const double valor = livres->FieldByName(QStringLiteral("cxmvv")).AsFloat();
            // Uses the stored value, which may differ from the one loaded into the grid.
            somaLivres += CentavosOfx(valor);
            (livres->FieldByName(QStringLiteral("cxmvtipo")).AsString() == QLatin1String("C")
                 ? credito
                 : debito) += valor;
            // The list's size is the next free parameter number: the first title gets :2, :3 and
            // :4, the second :5, :6 and :7.
            const int p = int(parametros.size());
            if (!valores.isEmpty())
                valores += QStringLiteral(", ");
            valores += QStringLiteral("(cast(:%1 as integer), cast(:%2 as integer), cast(:%3 as "
                                      "integer))")
                           .arg(p)
                           .arg(p + 1)
                           .arg(p + 2);
            parametros << Variant(livres->FieldByName(QStringLiteral("cxmvcod")).AsInteger())
                       << Variant(empresa) << Variant(ofxCod_);
            ++conciliados;
        }
        // What earlier runs attached to this line. The titles read above have no stamp yet, so
        // they are not counted twice, and the line's lock keeps another run from adding to the sum
        // meanwhile.
        const double anexado =
            RetornaValorSQL(QStringLiteral("select coalesce(sum(cxmvv), 0) from cxmv where "
                                           "cxmvcxmvofxcod = :0 and cxmvsta <> 'X' and "
                                           "cxmvcheckdt is not null"),
                            Variant(ofxCod_))
                .AsFloat();
        // Example: a line of 500.00 with 300.00 already attached takes 200.00 more; new titles of
        // 150.00 and 60.00 make 510.00 and are refused, even though 210.00 passed the check on
        // screen.
        if (CentavosOfx(anexado) + somaLivres > CentavosOfx(valorLinha))
            throw Exception(excede);
        // Stamps the locked titles in one statement, matched by code and company together. Value
        // date and line code are taken from the statement line itself through the join, not from
        // the screen.
        ExecutaSQL(QStringLiteral("update cxmv as c set cxmvcheckdt = :0, cxmvcheckusuparcod = "
                                  ":1, cxmv_d_conc = o.cxmvofxdtposted, cxmvcxmvofxcod = "
                                  "o.cxmvofxcod from (values ") +
                       valores +
                       QStringLiteral(") as v(cxmvcod, cxmvempparcod, ofxcod) inner join cxmvofx "
                                      "as o on o.cxmvofxcod = v.ofxcod where c.cxmvcod = "
                                      "v.cxmvcod and c.cxmvempparcod = v.cxmvempparcod"),
                   VarArrayOf(parametros));
        transacao.Confirmar();
    }
    // Published after the commit, so an exception in the transaction leaves these members as they
    // were. The totals cover just the titles stamped in this run.
    Confirmou = true;
    TotalCredito = credito;
    TotalDebito = debito;

    // Removes the marks of the rows that were marked; the title's flag and caption follow, so that
    // all three agree.
    MarcaTodos(QStringLiteral(" "), true);
    todosMarcados_ = false;
    if (TColumn *marca = DBGridSelectedCxmv->Columns().Items(0))
        marca->Title().SetCaption(QStringLiteral(" "));
    MostraMensagem(
        Format(QStringLiteral("%d título(s) conciliado(s) com sucesso."), {Variant(conciliados)}),
        MENS_INFORMACAO);
    SetModalResult(mrOk);
}

void TFormExtOFX::FormClose(QObject *sender, TCloseAction &action)
{
    // Emptied so that a later showing does not load these lines again. Confirmou and the two
    // totals are not reset here.
    Selecao.clear();
    FechaFormularioDataSet(this, QCxmvOfx);
    TFormBase::FormClose(sender, action);
}
