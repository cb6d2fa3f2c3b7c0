/*
 * Lists the label layouts of layetiq and prints the chosen one with the code in EditCBProCod and
 * the number of copies typed. The constructor builds the controls and hooks the events; FormCreate
 * then opens the list on the layout used last, and bbImprClick reads the current row of that same
 * query. FormKeyDown depends on the query too: whether it is open and has rows decides what Escape
 * does.
 */
#include "sales_queries/basket/FormCestaPropEtiq.h"

#include "core/data/Conexao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/printing/ImpressaoEtiquetas.h"
#include "core/system/UtilSistema.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <tuple>

namespace {

const QString RegistroLayoutEtiqueta = QStringLiteral("cesta_prop_etiq_lecod");

} // namespace

TFormCestaPropEtiq::TFormCestaPropEtiq(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormCestaPropEtiq"));
    SetCaption(QStringLiteral("Impressão de Etiqueta"));
    // A window of its own, with its own taskbar button.
    setWindowFlag(Qt::Window, true);
    resize(460, 380);
    // The form sees keys before the focused control, so Escape and F1 work from the grid and the
    // edits too.
    SetKeyPreview(true);

    QueryItens = new TQuery(&dbvux(), this);
    QueryItens->setObjectName(QStringLiteral("QueryItens"));
    QueryItens->SQL().SetText(QStringLiteral("select lecod , ledes from layetiq order by ledes"));
    DsItens = new TDataSource(this);
    DsItens->setObjectName(QStringLiteral("DsItens"));
    DsItens->SetDataSet(QueryItens);

    auto *v = new QVBoxLayout(this);
    GroupBox1 = new TGroupBox(QStringLiteral("Opções de Layout - v 15.03.19.01 "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *g = new QGridLayout(GroupBox1);
    DBGrid1 = new TDBGrid(GroupBox1);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsItens);
    DBGrid1->SetReadOnly(true);
    TDBGridColumns &colunas = DBGrid1->Columns();
    colunas.BeginUpdate();
    // The titles carry accents and are read as UTF-8; the field names are plain ASCII, for which
    // Latin-1 is enough.
    for (const auto &[campo, titulo, largura] :
         {std::tuple{"lecod", "Código", 60}, std::tuple{"ledes", "Layout", 300}}) {
        TColumn *coluna = colunas.Add();
        coluna->SetFieldName(QString::fromLatin1(campo));
        coluna->Title().SetCaption(QString::fromUtf8(titulo));
        coluna->SetWidth(largura);
    }
    colunas.EndUpdate();
    g->addWidget(DBGrid1, 0, 0, 1, 4);
    EditCBProCod = new TEdit(GroupBox1);
    EditCBProCod->SetName(QStringLiteral("EditCBProCod"));
    EditCBProCod->SetReadOnly(true);
    EditQt = new TEdit(GroupBox1);
    EditQt->SetName(QStringLiteral("EditQt"));
    EditQt->SetText(QStringLiteral("1"));
    g->addWidget(new TLabel(QStringLiteral("Proposta"), GroupBox1), 1, 0);
    g->addWidget(EditCBProCod, 1, 1);
    g->addWidget(new TLabel(QStringLiteral("Quantidade"), GroupBox1), 1, 2);
    g->addWidget(EditQt, 1, 3);
    v->addWidget(GroupBox1, 1);
    Memo1 = new TMemo(this);
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->setVisible(false);
    auto *rodape = new QHBoxLayout;
    rodape->addStretch(1);
    bbImpr = new TBitBtn(this);
    bbImpr->SetName(QStringLiteral("bbImpr"));
    bbImpr->SetCaption(QStringLiteral("&Imprimir"));
    rodape->addWidget(bbImpr);
    v->addLayout(rodape);

    OnCreate = {this, &TFormCestaPropEtiq::FormCreate};
    OnShow = {this, &TFormCestaPropEtiq::FormShow};
    OnKeyDown = {this, &TFormCestaPropEtiq::FormKeyDown};
    OnClose = {this, &TFormCestaPropEtiq::FormClose};
    bbImpr->OnClick = {this, &TFormCestaPropEtiq::bbImprClick};
}

TFormCestaPropEtiq::~TFormCestaPropEtiq() = default;

// A missing or non-numeric stored value turns into 0, and the test for a positive code then skips
// the search. With 7 stored and layout 7 gone, Locate fails and the cursor goes to the first row.
void TFormCestaPropEtiq::FormCreate(QObject *)
{
    QueryItens->Open();
    // The layout printed last, when it still exists; else the first.
    const int ultimo = LeRegistro(RegistroLayoutEtiqueta).toInt();
    if (!(ultimo > 0 && QueryItens->Locate(QStringLiteral("lecod"), Variant(ultimo))))
        QueryItens->First();
}

void TFormCestaPropEtiq::FormShow(QObject *)
{
    IniciaFormulario(this);
}

// Escape takes two steps while layouts are listed: after a yes the query is closed and the window
// stays; the next Escape finds the query closed and closes the window without asking. With no
// layouts it closes at once. The key is set to 0 so that it is not handled further.
void TFormCestaPropEtiq::FormKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_ESCAPE) {
        key = 0;
        if (!QueryItens->Active() || QueryItens->IsEmpty()) {
            Close();
            return;
        }
        if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                           MENS_CONFIRMACAO) == mrYes)
            QueryItens->Close();
        return;
    }
    if (key == VK_F1) {
        TrataTeclasFormulario(nullptr, key, 0, nullptr, this);
        key = 0;
    }
}

void TFormCestaPropEtiq::FormClose(QObject *, TCloseAction &action)
{
    FechaFormularioDataSet(this, nullptr);
    // caFree has the form destroyed after closing, so no pointer to it may be used from then on.
    action = caFree;
}

void TFormCestaPropEtiq::bbImprClick(QObject *)
{
    // Escape can close the list while the window stays open, so both states are checked before the
    // current row is read.
    if (!QueryItens->Active() || QueryItens->IsEmpty()) {
        MostraMensagem(QStringLiteral("Não há layout's de Etiquetas disponíveis."),
                       MENS_ADVERTENCIA);
        return;
    }
    bool numero = false;
    // Text that is not a whole number counts as one copy: "3" gives 3, while an empty field or
    // "abc" leaves numero false and gives 1.
    const int copias = EditQt->Text().trimmed().toInt(&numero);
    const int layout = QueryItens->FieldByName(QStringLiteral("lecod")).AsInteger();
    const QList<TZebraItem> itens{{EditCBProCod->Text(), numero ? copias : 1}};
    Memo1->Lines().Clear(); // the log of this print only
    if (ImprimirEtiquetas(layout, itens, 1000,
                          [this](const QString &linha) { Memo1->Lines().Add(linha); }))
        GravaRegistro(RegistroLayoutEtiqueta, QString::number(layout));
}
