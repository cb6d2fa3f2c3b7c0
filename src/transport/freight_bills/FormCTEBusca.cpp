/*
 * Runs a modal search over the entry freight bills and hands the chosen one back by reopening the
 * caller's query on it. BuscaCFrete creates the form, gives it the query in QCFrete and waits;
 * showing the form runs Selecionar, which turns the filters into one statement and opens the list.
 * A double click on a row passes that row's cfrete_id to QCFrete and closes with mrOk, while
 * Escape goes through Cancela and leaves the caller's query untouched. QCFrete has to be set
 * before a row is chosen, since without it a double click does nothing.
 */
#include "transport/freight_bills/FormCTEBusca.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/SQLListagem.h"
#include "core/system/Ajuda.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/DateUtils.h"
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

#include <memory>

// Static because BuscaCFrete builds a new form for each search: the kind of the search column,
// handed out by reference through TipoColuna, outlives the form that set it.
TTipoColunaBusca TFormCTEBusca::TipoColunaBusca = TTipoColunaBusca::Numerico;

TFormCTEBusca::TFormCTEBusca(QWidget *parent) : TFormListagemImediata(parent, true)
{
    setObjectName(QStringLiteral("FormCTEBusca"));
    SetCaption(QStringLiteral("Busca - [v23.09.27.01]"));
    SetKeyPreview(true);
    resize(900, 560);

    auto *caixa = new TGroupBox(QStringLiteral("Filtro"), this);
    caixa->setObjectName(QStringLiteral("GroupBoxFiltro"));
    auto *grade = new QGridLayout(caixa);
    TLayoutFiltros l(caixa, grade);
    cbData = l.Combo(0, 0, "cbData", "Período",
                     {QStringLiteral("Lançamento"), QStringLiteral("Emissão")});
    cbData->SetItemIndex(0);
    DTP1 = l.Data(0, 2, "DTP1", "De");
    DTP2 = l.Data(0, 4, "DTP2", "Até");
    CheckQData = l.Check(0, 6, "CheckQData", "Qualquer Data");
    EditCTe = l.Edit(1, 0, "EditCTe", "CTe");
    EditNota = l.Edit(1, 2, "EditNota", "Nota");
    EditValor = l.Edit(1, 4, "EditValor", "Valor");
    l.Codigo(2, 0, "Parceiro", "EditPar", EditPar, "EditParDes", EditParDes, "bbPar", bbPar);
    EditParFan = CriaEditDescricao(caixa, QStringLiteral("EditParFan"));
    grade->addWidget(EditParFan, 2, 4, 1, 3);
    l.Codigo(3, 0, "Empresa", "EditEmp", EditEmp, "EditEmpDes", EditEmpDes, "bbEmp", bbEmp);
    EditEmpFan = CriaEditDescricao(caixa, QStringLiteral("EditEmpFan"));
    grade->addWidget(EditEmpFan, 3, 4, 1, 3);
    bbSelecionar = new TBitBtn(QStringLiteral("Selecionar"), caixa);
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbSelecionar->OnClick = [this](QObject *) { Selecionar(); };
    grade->addWidget(bbSelecionar, 0, 8);
    Layout()->insertWidget(0, caixa);

    EditCTe->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
    EditNota->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
    EditValor->OnKeyPress = [this](QObject *, QChar &key) {
        FiltraTeclaDecimal(key, EditValor->Text(), false, false);
    };
    const auto lookup = [this](QObject *s, int tipo, QString &sql) { ELookUP(s, tipo, sql); };
    // The description edits are given in the same order as the columns of the tipo 1 statements in
    // ELookUP, pardes and then parfan; keep the two in step.
    TCriadorLookup::Create(EditPar, {EditParDes, EditParFan}, bbPar, lookup);
    TCriadorLookup::Create(EditEmp, {EditEmpDes, EditEmpFan}, bbEmp, lookup);
    // The search starts with the last week: from seven days ago up to today.
    const QDate hoje = Date();
    DTP2->SetDate(hoje);
    DTP1->SetDate(hoje.addDays(-7));

    const struct
    {
        const char *Campo;
        const char *Titulo;
        int Largura;
    } colunas[] = {{"cfrete_id", "Cód", 60},           {"cfrete_empparcod", "Empresa", 60},
                   {"cfrete_conhecimento", "CTe", 80}, {"cfrete_serie", "Serie", 50},
                   {"transp", "Fornecedor", 260},      {"cfrete_dlan", "D.Lançamento", 90},
                   {"cfrete_demi", "D.Emissão", 90},   {"cfrete_comp_totalserv", "Valor", 90}};
    for (const auto &coluna : colunas) {
        TColumn *c = DBGridB->Columns().Add();
        c->SetFieldName(QString::fromLatin1(coluna.Campo));
        c->Title().SetCaption(QString::fromUtf8(coluna.Titulo));
        c->SetWidth(coluna.Largura);
    }
    // The amount is declared by hand so that its display format can be set before the query is
    // first opened.
    QueryLoc->AddField(QStringLiteral("cfrete_comp_totalserv"), ftFloat)
        .SetDisplayFormat(QStringLiteral("#,##0.00"));

    OnShow = [this](QObject *) {
        Selecionar();
        DBGridB->SetFocus();
    };
    // Setting key to 0 marks it as used, so the focused control does not act on it as well.
    OnKeyDown = [this](QObject *, int &key, TShiftState) {
        if (key == VK_ESCAPE) {
            key = 0;
            Cancela();
        } else if (key == VK_F1) {
            key = 0;
            AbreAjuda(0);
        }
    };
    // Enter moves to the next control outside the list (in the list it chooses the row).
    OnKeyPress = [this](QObject *, QChar &key) {
        if (!DBGridB->hasFocus())
            EnterComoTab(this, key);
    };
}

TFormCTEBusca::~TFormCTEBusca() = default;

// Gives a lookup its statement: tipo 1 finds the names for one exact code, any other tipo lists
// the matches of a name pattern with the code first. Both the edit and its button may be the
// sender, and another sender leaves sql unchanged. Companies are partners (par) that also have a
// row in emp, so the join is what keeps other partners out of that list.
void TFormCTEBusca::ELookUP(QObject *sender, int tipo, QString &sql) const
{
    if (sender == EditPar || sender == bbPar)
        sql = tipo == 1 ? QStringLiteral("select pardes, parfan from par where parcod=:0 ")
                        : QStringLiteral("select parcod as codigo, pardes as descricao, parfan "
                                         "as fantasia, mundes from par left join mun on muncod = "
                                         "parmuncod where pardes like :0 order by pardes");
    else if (sender == EditEmp || sender == bbEmp)
        sql = tipo == 1 ? QStringLiteral("select pardes, parfan from par join emp on empparcod = "
                                         "parcod where parcod=:0 ")
                        : QStringLiteral("select parcod as codigo, pardes as descricao, parfan "
                                         "as fantasia from par join emp on empparcod = parcod "
                                         "where pardes like :0 order by pardes");
}

// Rebuilds and reopens the list from the filters. Conditions are gathered first, the SQL text is
// set next and the values are bound last, because the parameters exist only once the text naming
// them is in place.
void TFormCTEBusca::Selecionar()
{
    TFiltroSelecao filtro;
    if (!CheckQData->Checked())
        filtro.Periodo(cbData->ItemIndex() == 1 ? QStringLiteral("cfrete_demi")
                                                : QStringLiteral("cfrete_dlan"),
                       DTP1->Date(), DTP2->Date());
    filtro.CodigoOuZero(QStringLiteral("cfrete_conhecimento"), EditCTe->Text());
    filtro.Valor(QStringLiteral("cfrete_comp_totalserv"), EditValor->Text());
    filtro.CodigoOuZero(QStringLiteral("cfrete_empparcod"), EditEmp->Text());
    filtro.CodigoOuZero(QStringLiteral("cfrete_fornecedor_cod"), EditPar->Text());
    // A bill is found through any of its invoices' numbers.
    bool notaValida = false;
    // Text that is not a whole number, or is too large for an int, leaves notaValida false; 0 is
    // then bound below, so the search looks for invoice 0 instead of dropping the filter.
    const int nota = EditNota->Text().trimmed().toInt(&notaValida);
    const bool porNota = !EditNota->Text().trimmed().isEmpty();
    // Using exists instead of a join keeps one row per bill: a bill with three invoices of the
    // same number would come out of a join three times.
    const QString condicaoNota =
        porNota ? QStringLiteral(" and exists (select 1 from nf where nfconhecfretecod = cfrete_id "
                                 "and nfnum = :nota)")
                : QString();

    // The search goes on in the column last used for searching; the order stays newest first.
    if (ColunaBuscaAtual < 0 || ColunaBuscaAtual >= DBGridB->Columns().Count())
        ColunaBuscaAtual = 0;
    TColumn *coluna = DBGridB->Columns().Items(ColunaBuscaAtual);
    // The key is cast to text because like compares text, and :0 comes first so that Params()[0]
    // is the pattern.
    const QString sql =
        QStringLiteral("select cfrete_id, cfrete_empparcod, cfrete_conhecimento, cfrete_serie, "
                       "pardes as transp, cfrete_dlan, cfrete_demi, cfrete_comp_totalserv from "
                       "cfrete join par on parcod = cfrete_fornecedor_cod where cfrete_tipo = 'E' "
                       "and cast(cfrete_id as varchar(254)) like :0") +
        filtro.SQL() + condicaoNota + QStringLiteral(" order by cfrete_id desc");
    QueryLoc->Close();
    QueryLoc->SQL().SetText(
        ReescreveSQLColuna(sql, coluna->FieldName(), TDirecaoBusca::MantemAnterior));
    // A bare % matches any text, so a new search starts without narrowing; the search text is
    // emptied at the end to agree with it.
    QueryLoc->Params()[0].SetAsString(QStringLiteral("%"));
    filtro.AplicaParametros(*QueryLoc);
    if (porNota)
        QueryLoc->ParamByName(QStringLiteral("nota"))
            .SetValue(notaValida ? Variant(nota) : Variant(0));
    AbreTabela(*QueryLoc);
    DBGridB->SetSelectedIndex(coluna->Index());
    AtualizaStatusColuna(coluna);
    DefineTextoBusca(QString());
}

// Ignores a double click on a closed or empty list. The caller's query is opened on the chosen key
// before mrOk is set, so it is ready when ShowModal returns.
void TFormCTEBusca::DBGridBDblClick(QObject *)
{
    if (!QueryLoc->Active() || QueryLoc->IsEmpty() || !QCFrete)
        return;
    QCFrete->Close();
    QCFrete->Params()[0].SetValue(QueryLoc->FieldByName(QStringLiteral("cfrete_id")).Value());
    QCFrete->Open();
    SetModalResult(mrOk);
}

void TFormCTEBusca::Cancela()
{
    QueryLoc->Close();
    Close();
}

// The form has no parent and belongs to the unique_ptr, which destroys it on return. False means
// that the caller's query was not reopened.
bool BuscaCFrete(TQuery *qcfrete)
{
    const std::unique_ptr<TFormCTEBusca> busca(new TFormCTEBusca());
    busca->QCFrete = qcfrete;
    return busca->ShowModal() == mrOk;
}
