/*
 * Lists active parties in three kinds, lets the user mark rows and copies the marked ones into the
 * message screen. The constructor lays out the controls and prepares QueryPara but leaves it
 * closed; BtnSelecionarClick binds the ticked kinds and opens it. The marks are then kept in the
 * query's own marca column, which the double click and the title click change and BtnIncluirClick
 * reads back. Those three handlers check that the query is active first, since they can fire
 * before a selection has been made.
 */
#include "crm/FormMensagemPara.h"

#include "core/data/Conexao.h"
#include "core/forms/FormAguarde.h"
#include "crm/FormMensagem.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Memo.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <tuple>

// The message form is both the parent handed to the base and the target of the result:
// BtnIncluirClick writes straight into its memos through mensagem_, so the pointer must not be
// null and must stay valid while this dialog lives.
TFormMensagemPara::TFormMensagemPara(TFormMensagem *mensagem)
    : TFormBase(mensagem), mensagem_(mensagem)
{
    setObjectName(QStringLiteral("FormMensagemPara"));
    SetCaption(QStringLiteral("Destinatários"));
    resize(480, 420);

    auto *layout = new QVBoxLayout(Cliente());
    auto *filtros = new QHBoxLayout;
    CheckBoxSupervisor = new TCheckBox(QStringLiteral("Supervisor"), Cliente());
    CheckBoxSupervisor->SetName(QStringLiteral("CheckBoxSupervisor"));
    CheckBoxVendedor = new TCheckBox(QStringLiteral("Vendedor"), Cliente());
    CheckBoxVendedor->SetName(QStringLiteral("CheckBoxVendedor"));
    CheckBoxOutros = new TCheckBox(QStringLiteral("Outros"), Cliente());
    CheckBoxOutros->SetName(QStringLiteral("CheckBoxOutros"));
    BtnSelecionar = new TButton(QStringLiteral("&Selecionar"), Cliente());
    BtnSelecionar->SetName(QStringLiteral("BtnSelecionar"));
    for (QWidget *w :
         {static_cast<QWidget *>(CheckBoxSupervisor), static_cast<QWidget *>(CheckBoxVendedor),
          static_cast<QWidget *>(CheckBoxOutros)})
        filtros->addWidget(w);
    filtros->addStretch(1);
    filtros->addWidget(BtnSelecionar);
    layout->addLayout(filtros);

    // The marks live in the list only (a cached query whose changes are never written).
    QueryPara = new TQuery(&dbvux(), this);
    QueryPara->setObjectName(QStringLiteral("QueryPara"));
    // marca is selected as a one-character blank only to give each row a field that can hold the
    // mark. The three selects of the union carry different tipo values, so a party who is both
    // supervisor and user shows as two rows. The name falls back to pardes where parfan is null.
    QueryPara->SQL().SetText(QStringLiteral(
        "select cast(' ' as varchar(1)) as marca, t.tipo, t.codigo, "
        "coalesce(p.parfan, p.pardes) as nome from ("
        "select 'SUP' as tipo, s.sup_parcod as codigo from supervisor s join par a on "
        "a.parcod = s.sup_parcod and a.parsit = 'A' "
        "union select 'RCA', r.rcaparcod from rca r join par a on a.parcod = r.rcaparcod and "
        "a.parsit = 'A' "
        "union select 'USU', u.usufunparcod from usu u join par a on a.parcod = u.usufunparcod "
        "and a.parsit = 'A') t join par p on p.parcod = t.codigo "
        "where 1=1 and (:0 = '' or t.tipo in (:1, :2, :3)) "
        "group by t.tipo, t.codigo, p.parfan, p.pardes order by t.tipo, nome"));
    QueryPara->SetCachedUpdates(true);
    DsPara = new TDataSource(this);
    DsPara->setObjectName(QStringLiteral("DsPara"));
    DsPara->SetDataSet(QueryPara);
    DBGridPara = new TDBGrid(Cliente());
    DBGridPara->SetName(QStringLiteral("DBGridPara"));
    DBGridPara->SetDataSource(DsPara);
    // The user cannot type into the cells; marks change only through the handlers, which use the
    // query's Edit and Post.
    DBGridPara->SetReadOnly(true);
    for (const auto &[campo, titulo, largura] :
         {std::tuple{"marca", "X", 24}, std::tuple{"tipo", "Tipo", 50},
          std::tuple{"nome", "Para", 330}}) {
        TColumn *coluna = DBGridPara->Columns().Add();
        coluna->SetFieldName(QString::fromLatin1(campo));
        coluna->Title().SetCaption(QString::fromLatin1(titulo));
        coluna->SetWidth(largura);
    }
    layout->addWidget(DBGridPara, 1);
    BtnIncluir = new TButton(QStringLiteral("&Incluir"), Cliente());
    BtnIncluir->SetName(QStringLiteral("BtnIncluir"));
    auto *rodape = new QHBoxLayout;
    rodape->addStretch(1);
    rodape->addWidget(BtnIncluir);
    layout->addLayout(rodape);

    BtnSelecionar->OnClick = [this](QObject *s) { BtnSelecionarClick(s); };
    DBGridPara->OnDblClick = [this](QObject *s) { DBGridParaDblClick(s); };
    DBGridPara->OnTitleClick = [this](TColumn *c) { DBGridParaTitleClick(c); };
    BtnIncluir->OnClick = [this](QObject *s) { BtnIncluirClick(s); };
}

TFormMensagemPara::~TFormMensagemPara() = default;

void TFormMensagemPara::BtnSelecionarClick(QObject *)
{
    const QString sup = CheckBoxSupervisor->Checked() ? QStringLiteral("SUP") : QString();
    const QString rca = CheckBoxVendedor->Checked() ? QStringLiteral("RCA") : QString();
    const QString usu = CheckBoxOutros->Checked() ? QStringLiteral("USU") : QString();
    // The query is closed to take new parameter values. Opening it runs the select again, where
    // marca is blank in every row, so marks made under the previous selection are gone.
    QueryPara->Close();
    // The first value only tells whether some kind is ticked; the other three feed the in list.
    // With Supervisor and Vendedor ticked, :0 is 'SUPRCA', :1 'SUP' and :2 'RCA', while :3 matches
    // no kind.
    QueryPara->Params()[0].SetValue(Variant(sup + rca + usu));
    QueryPara->Params()[1].SetValue(Variant(sup));
    QueryPara->Params()[2].SetValue(Variant(rca));
    QueryPara->Params()[3].SetValue(Variant(usu));
    QueryPara->Open();
}

void TFormMensagemPara::DBGridParaDblClick(QObject *)
{
    // Without a current row there is nothing to edit.
    if (!QueryPara->Active() || QueryPara->IsEmpty())
        return;
    QueryPara->Edit();
    TField &marca = QueryPara->FieldByName(QStringLiteral("marca"));
    marca.SetAsString(marca.AsString() == QStringLiteral("X") ? QStringLiteral(" ")
                                                              : QStringLiteral("X"));
    QueryPara->Post();
}

void TFormMensagemPara::DBGridParaTitleClick(TColumn *column)
{
    if (!column || column->FieldName() != QStringLiteral("marca") || !QueryPara->Active())
        return;
    // Rows X, blank, X leave todas false, so the click marks all three; a second click finds them
    // all marked and clears them. An empty list leaves it true, and Marca then has no row to
    // change.
    bool todas = true;
    for (QueryPara->First(); !QueryPara->Eof(); QueryPara->Next())
        todas = todas && QueryPara->FieldByName(QStringLiteral("marca")).AsString() == "X";
    Marca(!todas);
}

// Needs an active query, which the title click has checked. The current row is not kept: the list
// ends on its first row.
void TFormMensagemPara::Marca(bool marcado)
{
    TAguardeEscopo aguarde;
    // Keeps the grid from following the cursor through every row; the matching EnableControls
    // comes after the return to the first row, so the grid refreshes once.
    QueryPara->DisableControls();
    for (QueryPara->First(); !QueryPara->Eof(); QueryPara->Next()) {
        QueryPara->Edit();
        QueryPara->FieldByName(QStringLiteral("marca"))
            .SetAsString(marcado ? QStringLiteral("X") : QStringLiteral(" "));
        QueryPara->Post();
    }
    QueryPara->First();
    QueryPara->EnableControls();
}

void TFormMensagemPara::BtnIncluirClick(QObject *)
{
    // The two lists grow in the same pass, so the nth name belongs to the nth code. They replace
    // what the memos held; with no row marked, or no selection made, both memos end up empty.
    QStringList nomes;
    QStringList codigos;
    if (QueryPara->Active()) {
        for (QueryPara->First(); !QueryPara->Eof(); QueryPara->Next()) {
            if (QueryPara->FieldByName(QStringLiteral("marca")).AsString() != QStringLiteral("X"))
                continue;
            nomes << QueryPara->FieldByName(QStringLiteral("nome")).AsString();
            codigos << QueryPara->FieldByName(QStringLiteral("codigo")).AsString();
        }
    }
    mensagem_->MemoPara->SetText(nomes.join(QLatin1Char(';')));
    mensagem_->MemoParaCod->SetText(codigos.join(QLatin1Char('\n')));
    // Set last, so that whoever opened the dialog finds the memos already filled when it ends.
    SetModalResult(mrOk);
}
