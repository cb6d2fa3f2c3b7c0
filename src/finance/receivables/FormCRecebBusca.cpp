/*
 * Puts a filter box above a type-ahead grid and turns its fields into one select over cpr, par and
 * cprpg. Selecionar gathers the filters, asks the derived search for the statement and the date
 * column, aims the result at the current search column, then binds and opens QueryLoc. It runs
 * when the form is shown, from the button, and when a code edit is left with a changed code.
 * Double-clicking a row hands its code and company to QueryCPR, which the caller sets beforehand,
 * and ends the form with mrOk.
 */
#include "finance/receivables/FormCRecebBusca.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/SQLListagem.h"
#include "core/system/Ajuda.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/SpeedButton.h"

#include <QGridLayout>

#include <tuple>

// SQLSelecao and ColunaData are pure virtual in this class, so no search can run from the
// constructor; the first one waits for FormShow.
TFormBuscaTitulo::TFormBuscaTitulo(QWidget *parent, const QString &nome, const QString &caption,
                                   const QStringList &tiposData, const char *nomeEditValor,
                                   const QList<TColunaBusca> &colunas)
    : TFormListagemImediata(parent, true)
{
    setObjectName(nome);
    SetCaption(caption);
    SetKeyPreview(true);
    resize(1000, 600);
    MontaFiltros(tiposData, nomeEditValor);
    // The order of this list becomes the grid's column order, which is what ColunaBuscaAtual
    // indexes in Selecionar.
    for (const TColunaBusca &coluna : colunas) {
        TColumn *c = DBGridB->Columns().Add();
        c->SetFieldName(QString::fromLatin1(coluna.campo));
        // Titles carry accents, as in "Razão", so they are decoded as UTF-8; read as Latin-1, each
        // accented letter would come out as two characters.
        c->Title().SetCaption(QString::fromUtf8(coluna.titulo));
        c->SetWidth(coluna.largura);
    }
    // The name has to match the alias that SQLBusca gives to the rounded cprpgv, or the format
    // would not reach the Valor column.
    QueryLoc->AddField(QStringLiteral("valor_parcela"), ftFloat)
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    OnCreate = [this](QObject *) {
        LigaCodigo(EditDev, {EditDevDes, EditDevFan}, bbDev);
        LigaCodigo(EditEmp, {EditEmpDes, EditEmpFan}, bbEmp);
        LigaCodigo(EditUsu, {EditUsuDes}, bbUsu);
        // Cobrança alone takes several codes, which is why Selecionar filters it with Codigos and
        // the other code edits with Codigo.
        LigaCodigo(EditCob, {EditCobDes}, bbCob, true);
    };
    OnShow = [this](QObject *s) { FormShow(s); };
    OnKeyDown = [this](QObject *s, int &key, TShiftState shift) { FormKeyDown(s, key, shift); };
    // Enter moves to the next control outside the list (in the list it chooses the row).
    OnKeyPress = [this](QObject *, QChar &key) {
        if (!DBGridB->hasFocus())
            EnterComoTab(this, key);
    };
}

TFormBuscaTitulo::~TFormBuscaTitulo() = default;

// Creates the filter controls and keeps their grid in grade_, so a derived search can add its own
// rows through GradeFiltros. The code edits are only placed here; their lookups are attached later
// by LigaCodigo.
void TFormBuscaTitulo::MontaFiltros(const QStringList &tiposData, const char *nomeEditValor)
{
    auto *caixa = new TGroupBox(QStringLiteral("Filtro"), this);
    caixa->setObjectName(QStringLiteral("GroupBoxFiltro"));
    grade_ = new QGridLayout(caixa);
    TLayoutFiltros l(caixa, grade_);
    cbTDT = l.Combo(0, 0, "cbTDT", "Período", tiposData);
    // With an entry preselected, the first search already has a date column: in the receivables
    // search index 0 gives cprdlan.
    cbTDT->SetItemIndex(0);
    DTPVenc1 = l.Data(0, 2, "DTPVenc1", "De");
    DTPVenc2 = l.Data(0, 4, "DTPVenc2", "Até");
    CheckQData = l.Check(0, 6, "CheckQData", "Qualquer Data");
    EditNota = l.Edit(1, 0, "EditNota", "Nota");
    EditNumDoc = l.Edit(1, 2, "EditNumDoc", "Num.Doc.");
    EditNN = l.Edit(1, 4, "EditNN", "N.Número");
    // The object name comes from the derived search, while the code here reaches the control
    // through EditValor whatever its name.
    EditValor = l.Edit(1, 6, nomeEditValor, "Valor");
    l.Codigo(2, 0, "Parceiro", "EditDev", EditDev, "EditDevDes", EditDevDes, "bbDev", bbDev);
    EditDevFan = CriaEditDescricao(caixa, QStringLiteral("EditDevFan"));
    grade_->addWidget(EditDevFan, 2, 4, 1, 3);
    l.Codigo(3, 0, "Empresa", "EditEmp", EditEmp, "EditEmpDes", EditEmpDes, "bbEmp", bbEmp);
    EditEmpFan = CriaEditDescricao(caixa, QStringLiteral("EditEmpFan"));
    grade_->addWidget(EditEmpFan, 3, 4, 1, 3);
    l.Codigo(4, 0, "Usuário", "EditUsu", EditUsu, "EditUsuDes", EditUsuDes, "bbUsu", bbUsu);
    l.Codigo(5, 0, "Cobrança", "EditCob", EditCob, "EditCobDes", EditCobDes, "bbCob", bbCob);
    bbSelecionar = new TBitBtn(QStringLiteral("Selecionar"), caixa);
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbSelecionar->OnClick = [this](QObject *) { Selecionar(); };
    grade_->addWidget(bbSelecionar, 0, 8);
    // Position 0 puts the filter box ahead of what the base form has already laid out.
    Layout()->insertWidget(0, caixa);
    EditNota->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
    EditValor->OnKeyPress = [this](QObject *, QChar &key) {
        FiltraTeclaDecimal(key, EditValor->Text(), false, false);
    };
    // Today is read once so both ends come from the same day even around midnight. Opened on 10
    // March, the period runs from 3 to 10 March.
    const QDate hoje = Date();
    DTPVenc2->SetDate(hoje);
    DTPVenc1->SetDate(hoje.addDays(-7));
}

// Ties a code edit, its description edits and its button to one lookup whose SQL comes from the
// virtual RetornaSQLLookup, so a derived search can answer for its own edits. The exit handler
// keeps the lookup's raw pointer, so the lookup has to live as long as the edit.
void TFormBuscaTitulo::LigaCodigo(TEdit *codigo, const QList<QWidget *> &descricoes,
                                  TSpeedButton *botao, bool multipla)
{
    TCriadorLookup *lookup =
        TCriadorLookup::Create(codigo, descricoes, botao, [this](QObject *s, int tipo, QString &t) {
            RetornaSQLLookup(s, tipo, t);
        });
    lookup->SetSelecaoMultipla(multipla);
    // A changed code looks its description up and selects again.
    codigo->OnExit = [this, lookup](QObject *s) {
        // The change is asked for before EditExit handles the code. Selecionar runs after it
        // because the Cobrança filter also reads the description the lookup fills in.
        const bool alterado = lookup->CodigoAlterado();
        lookup->EditExit(s);
        if (alterado)
            Selecionar();
    };
}

// With tipo 1 the statement finds the description of the exact code in :0; with another tipo it
// lists codes whose description matches the pattern in :0. The joins with emp and usu restrict
// partners to companies and users. An unknown sender leaves sql as it came, so an override can
// call this one and add its own cases.
void TFormBuscaTitulo::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    if (sender == EditDev || sender == bbDev)
        sql = tipo == 1 ? QStringLiteral("select pardes, parfan from par where parcod=:0 ")
                        : QStringLiteral("select parcod as codigo, pardes as descricao, parfan "
                                         "as fantasia, parcnpjcpf from par where pardes like :0 "
                                         "order by pardes");
    else if (sender == EditEmp || sender == bbEmp)
        sql = tipo == 1 ? QStringLiteral("select pardes, parfan from par join emp on empparcod = "
                                         "parcod where parcod=:0 ")
                        : QStringLiteral("select parcod as codigo, pardes as descricao, parfan "
                                         "as fantasia from par join emp on empparcod = parcod "
                                         "where pardes like :0 order by pardes");
    else if (sender == EditUsu || sender == bbUsu)
        sql = tipo == 1 ? QStringLiteral("select pardes from par join usu on usufunparcod = "
                                         "parcod where parcod=:0 ")
                        : QStringLiteral("select parcod as codigo, pardes as descricao from par "
                                         "join usu on usufunparcod = parcod where pardes like :0 "
                                         "order by pardes");
    else if (sender == EditCob || sender == bbCob)
        sql = tipo == 1 ? QStringLiteral("select tcdes from tc where tccod=:0")
                        : QStringLiteral("select tccod as codigo, tcdes as descricao from tc "
                                         "where tcdes like :0 order by tcdes");
}

// The pieces are pasted in as they are: tipos must be a quoted list, colunas must start with a
// comma, and juncoes and filtros with a space. Values belong in bound parameters, not in these
// strings. The join with cprpg gives one row per instalment, so a title with three instalments
// uses three of the 200 rows.
QString TFormBuscaTitulo::SQLBusca(const QString &tipos, const QString &colunas,
                                   const QString &juncoes, const QString &filtros)
{
    // A document 1234 with cprpgparc 2 is shown as 1234-2; with cprpgparc null or empty it is
    // shown as 1234.
    return QStringLiteral(
               "select cprcod, cprempparcod, cast(case when coalesce(cprpgparc, '') = "
               "'' then cast(cprdocnum as varchar) else cprdocnum || '-' || cprpgparc end as "
               "varchar(20)) as cprdocnum, cprdocserie, cprdlan, cprparcod, pardes as razao, "
               "parfan as fantasia, round(cprvt, 2) as valor_total, round(cprpgv, 2) as "
               "valor_parcela, cprpgdvenc, cprpgnn as nossonumero, cast(cprobs as varchar(250)) "
               "as cprobs, cpr_notafiscal") +
           colunas + QStringLiteral(" from cpr join par on cprparcod = parcod and cprtipo in (") +
           tipos +
           QStringLiteral(") join cprpg on cprcod = cprpgcprcod and cprpgcprempparcod = "
                          "cprempparcod and cprpgsta <> 'X'") +
           juncoes + QStringLiteral(" where cast(cprcod as varchar(254)) like :0") + filtros +
           QStringLiteral(" order by cprcod desc limit 200");
}

// Builds the statement and its parameters from one TFiltroSelecao, so the conditions in the text
// and the values bound afterwards stay in the same order.
void TFormBuscaTitulo::Selecionar()
{
    TFiltroSelecao filtro;
    // With "Qualquer Data" checked no period condition is added and the two date pickers are
    // ignored.
    if (!CheckQData->Checked())
        filtro.Periodo(ColunaData(), DTPVenc1->Date(), DTPVenc2->Date());
    filtro.Igual(QStringLiteral("cpr_notafiscal"), EditNota->Text().trimmed());
    QString extra;
    const QString numero = EditNumDoc->Text().trimmed();
    // The number is parsed and written back, so 00123 filters as 123. Text such as 12A must not
    // simply be skipped, because the list would then look as if no number had been asked for.
    int numeroDoc = 0;
    if (!numero.isEmpty() && !TryStrToInt(numero, numeroDoc))
        extra = QStringLiteral(" and 1 = 0"); // a number that is not a number finds nothing
    else if (!numero.isEmpty())
        filtro.Codigo(QStringLiteral("cprdocnum"), QString::number(numeroDoc));
    filtro.Igual(QStringLiteral("cprpgnn"), EditNN->Text().trimmed());
    filtro.Valor(QStringLiteral("cprpgv"), EditValor->Text());
    filtro.Codigo(QStringLiteral("cprempparcod"), EditEmp->Text());
    filtro.Codigo(QStringLiteral("cprparcod"), EditDev->Text());
    filtro.Codigos(QStringLiteral("cprpgtccod"), EditCob->Text(), EditCobDes->Text());
    filtro.Codigo(QStringLiteral("cprfunparcod"), EditUsu->Text());
    // Called before filtro.SQL is read, so the derived search's conditions reach both the
    // statement and the parameters.
    FiltrosProprios(filtro);

    // The search goes on in the column last used for searching.
    if (ColunaBuscaAtual < 0 || ColunaBuscaAtual >= DBGridB->Columns().Count())
        ColunaBuscaAtual = 0;
    TColumn *coluna = DBGridB->Columns().Items(ColunaBuscaAtual);
    QueryLoc->Close();
    // SQLSelecao searches on cprcod; the rewrite moves the search to the current column and keeps
    // the previous sort direction, so changing a filter does not lose the user's column.
    QueryLoc->SQL().SetText(ReescreveSQLColuna(SQLSelecao(filtro.SQL() + extra),
                                               coluna->FieldName(), TDirecaoBusca::MantemAnterior));
    // Parameter 0 is the search pattern, and % matches any non-null text, so the filters alone
    // decide the rows until the user types. The filters' own values are bound after it.
    QueryLoc->Params()[0].SetAsString(QStringLiteral("%"));
    filtro.AplicaParametros(*QueryLoc);
    AbreTabela(*QueryLoc);
    DBGridB->SetSelectedIndex(coluna->Index());
    AtualizaStatusColuna(coluna);
    // The list was reopened with the open pattern, so text left from an earlier search would no
    // longer describe what is shown.
    DefineTextoBusca(QString());
}

// Without an open query, a row or a QueryCPR nothing happens and the form stays open.
void TFormBuscaTitulo::DBGridBDblClick(QObject *)
{
    if (!QueryLoc->Active() || QueryLoc->IsEmpty() || !QueryCPR)
        return;
    QueryCPR->Close();
    // Parameters go by position, code first and company second. Both are needed because the tables
    // are joined on the pair, not on the code alone.
    QueryCPR->Params()[0].SetValue(QueryLoc->FieldByName(QStringLiteral("cprcod")).Value());
    QueryCPR->Params()[1].SetValue(QueryLoc->FieldByName(QStringLiteral("cprempparcod")).Value());
    QueryCPR->Open();
    // Set last, so a failure while opening QueryCPR does not end the form with OK.
    SetModalResult(mrOk);
}

// Fills the list with the default period at once and gives it the focus, so the first keys typed
// narrow the list instead of landing in a filter.
void TFormBuscaTitulo::FormShow(QObject *)
{
    Selecionar();
    DBGridB->SetFocus();
}

// The form sees keys before the focused control because of SetKeyPreview; zeroing the key keeps
// that control from handling it as well.
void TFormBuscaTitulo::FormKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_ESCAPE) {
        key = 0;
        Cancela();
    } else if (key == VK_F1) {
        key = 0;
        AbreAjuda(0);
    }
}

// QueryCPR is not touched, so after a cancel the caller still has the title it had before.
void TFormBuscaTitulo::Cancela()
{
    QueryLoc->Close();
    Close();
}

// Static, so the column kind is shared by the instances of this search and survives closing the
// form. The numeric start suits cprcod, the column SQLBusca searches on.
TTipoColunaBusca TFormCRecebBusca::TipoColunaBusca = TTipoColunaBusca::Numerico;

// Each field name must be a column or alias of the statement: razao, fantasia, valor_parcela and
// nossonumero are aliases from SQLBusca, and tcdes comes from SQLSelecao. The order of the two
// date kinds is the one ColunaData relies on.
TFormCRecebBusca::TFormCRecebBusca(QWidget *parent)
    : TFormBuscaTitulo(parent, QStringLiteral("FormCRecebBusca"),
                       QStringLiteral("Busca - [v22.06.02.01]"),
                       {QStringLiteral("Lançamento"), QStringLiteral("Vencimento")}, "EditValor",
                       {{"cprcod", "Cod", 60},
                        {"cprdocnum", "Num.Doc", 90},
                        {"cprdocserie", "Serie", 40},
                        {"cprdlan", "Dt.Lançamento", 90},
                        {"cprparcod", "Cod", 60},
                        {"razao", "Razão", 200},
                        {"fantasia", "Fantasia", 140},
                        {"valor_parcela", "Valor", 80},
                        {"cprpgdvenc", "Dt.Vencimento", 90},
                        {"nossonumero", "NNúmero", 100},
                        {"cprobs", "Observação", 160},
                        {"cpr_notafiscal", "Nota Fiscal", 80},
                        {"tcdes", "Cobrança", 120}})
{
}

TFormCRecebBusca::~TFormCRecebBusca() = default;

// The inner join with tc supplies the Cobrança description, so an instalment whose cprpgtccod has
// no row in tc is not listed.
QString TFormCRecebBusca::SQLSelecao(const QString &filtros) const
{
    return SQLBusca(QStringLiteral("'CRC','CRO','CRV'"), QStringLiteral(", cprpgtccod, tcdes"),
                    QStringLiteral(" join tc on tccod = cprpgtccod"), filtros);
}

// Index 1 is "Vencimento" in the list given to the constructor; another index, including no
// selection, falls back to the launch date.
QString TFormCRecebBusca::ColunaData() const
{
    return cbTDT->ItemIndex() == 1 ? QStringLiteral("cprpgdvenc") : QStringLiteral("cprdlan");
}
