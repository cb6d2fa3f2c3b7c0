/*
 * Loads one cancelled invoice into a read-only view and, on request, hands its code to the service
 * that reverses the cancellation. A search or a direct call ends in MostraNota, which opens
 * QueryNF; QueryNFAfterScroll then follows the header, reopening the items of QueryNFI and
 * switching the reversal button. The two queries are thus the form's state: whether an invoice is
 * loaded is asked of QueryNF each time, not kept in a flag. The data change itself goes through
 * servico_.
 */
#include "receiving/imports/FormEstCancNF.h"

#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/Listagens.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "receiving/imports/ServicoEstornoCancelamento.h"

#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFormEstCancNF> FormEstCancNF;

namespace {

// The label goes in row `linha` and its edit in the row below, so one field takes two grid rows;
// this is why the constructor steps through rows 0, 2, 4 and 6. `largura` is the number of columns
// the edit spans.
TDBEdit *CampoNota(QWidget *pai, QGridLayout *grade, int linha, int coluna, const QString &rotulo,
                   const char *nome, TDataSource *fonte, const char *campo, int largura = 1)
{
    // Description edits pass no label and leave the cell above them empty: DBEditParDes, called
    // with row 2, column 1 and width 3, lands in row 3 across columns 1 to 3, beside the partner
    // code.
    if (!rotulo.isEmpty())
        grade->addWidget(new TLabel(rotulo, pai), linha, coluna);
    auto *e = new TDBEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetDataSource(fonte);
    e->SetDataField(QString::fromLatin1(campo));
    e->SetReadOnly(true);
    grade->addWidget(e, linha + 1, coluna, 1, largura);
    return e;
}

// Both statements have a single parameter, :0, which must be filled through Params()[0] before
// each Open. `dono` becomes the query's owner.
TQuery *Consulta(QObject *dono, const char *nome, const QString &sql)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SQL().SetText(sql);
    q->SetCachedUpdates(true);
    return q;
}

} // namespace

TFormEstCancNF::TFormEstCancNF(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormEstCancNF"));
    SetCaption(QStringLiteral("Estorno de Cancelamento de Nota Fiscal"));
    SetKeyPreview(true);
    resize(860, 560);
    servico_ = new TServicoEstornoCancelamento(Banner, this);

    // The joins supply pardes and opnfdes for the two description edits. They are inner joins, so
    // an invoice without its partner or operation row yields no record and counts as not loaded.
    QueryNF = Consulta(this, "QueryNF",
                       QStringLiteral("select nf.*, opnfdes, pardes from nf join par on parcod = "
                                      "nfparcod join opnf on opnfcod = nfopnfcod where nfcod = "
                                      ":0"));
    DsNF = new TDataSource(this);
    DsNF->setObjectName(QStringLiteral("DsNF"));
    DsNF->SetDataSet(QueryNF);
    DsNF->SetAutoEdit(false);
    QueryNFI = Consulta(this, "QueryNFI",
                        QStringLiteral("select nfi.*, prodes, proref from nfi join pro on procod "
                                       "= nfiprocod where nfinfcod = :0 order by nfiseq"));
    // Set as an event because QueryNFI is opened anew for each invoice; the amount format is
    // applied again at each opening.
    QueryNFI->AfterOpen = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("nfivl")).SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    DsNFI = new TDataSource(this);
    DsNFI->setObjectName(QStringLiteral("DsNFI"));
    DsNFI->SetDataSet(QueryNFI);
    DsNFI->SetAutoEdit(false);

    ToolBar1 = CriaBarraBotoes(this);
    tbBuscar = AdicionaBotao(ToolBar1, QStringLiteral("tbBuscar"), QStringLiteral("&Buscar"),
                             QStringLiteral("Busca uma nota cancelada"), 0);
    tbEst = AdicionaBotao(ToolBar1, QStringLiteral("tbEst"), QStringLiteral("Estornar"),
                          QStringLiteral("Estorna o cancelamento da nota"), 1);
    tbAjuda = AdicionaBotao(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                            QStringLiteral("Ajuda"), 2);
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Retorna"), 3);
    AdicionaBarraTopo(ToolBar1);
    tbBuscar->OnClick = {this, &TFormEstCancNF::tbBuscarClick};
    tbEst->OnClick = {this, &TFormEstCancNF::tbEstClick};
    tbSair->OnClick = {this, &TFormEstCancNF::tbSairClick};

    QWidget *p = Cliente();
    auto *v = new QVBoxLayout(p);
    v->setContentsMargins(4, 2, 4, 2);
    PanelTitulo = CriaPainelTitulo(p, Banner);
    v->addWidget(PanelTitulo);
    auto *g = new QGridLayout;
    DBEditNum = CampoNota(p, g, 0, 0, QStringLiteral("Número"), "DBEditNum", DsNF, "nfnum");
    DBEditSerie = CampoNota(p, g, 0, 1, QStringLiteral("Série"), "DBEditSerie", DsNF, "nfserie");
    DBEditDtEmi =
        CampoNota(p, g, 0, 2, QStringLiteral("Data de Emissão"), "DBEditDtEmi", DsNF, "nfdtemi");
    DBEditPar = CampoNota(p, g, 2, 0, QStringLiteral("Parceiro"), "DBEditPar", DsNF, "nfparcod");
    DBEditParDes = CampoNota(p, g, 2, 1, QString(), "DBEditParDes", DsNF, "pardes", 3);
    DBEditOp = CampoNota(p, g, 4, 0, QStringLiteral("Operação"), "DBEditOp", DsNF, "nfopnfcod");
    DBEditOpDes = CampoNota(p, g, 4, 1, QString(), "DBEditOpDes", DsNF, "opnfdes", 3);
    DBEditVlPro =
        CampoNota(p, g, 6, 0, QStringLiteral("Valor dos Produtos"), "DBEditVlPro", DsNF, "nfvlpro");
    DBEditVl = CampoNota(p, g, 6, 1, QStringLiteral("Valor Total"), "DBEditVl", DsNF, "nfvl");
    v->addLayout(g);
    DBGridNFI = new TDBGrid(p);
    DBGridNFI->SetName(QStringLiteral("DBGridNFI"));
    DBGridNFI->SetDataSource(DsNFI);
    DBGridNFI->SetReadOnly(true);
    // Only the description column is wide: 280 plus five columns of 80 gives 680, within the
    // form's initial width of 860. Titles go through fromUtf8 because they hold accented letters.
    for (const auto &[campo, titulo] :
         std::initializer_list<std::pair<const char *, const char *>>{{"nfiprocod", "Código"},
                                                                      {"prodes", "Descrição"},
                                                                      {"nfiuvedes", "Embalagem"},
                                                                      {"nfiuveun", "Unidade"},
                                                                      {"nfiqtde", "Qtde."},
                                                                      {"nfivl", "Vl. Total"}})
        AdicionaColuna(DBGridNFI, campo, QString::fromUtf8(titulo))
            ->SetWidth(QLatin1String(campo) == QLatin1String("prodes") ? 280 : 80);
    // Stretch 1 gives the spare height to the item grid, while the observation memo is capped at
    // 60.
    v->addWidget(DBGridNFI, 1);
    v->addWidget(new TLabel(QStringLiteral("Observação"), p));
    MemoObs = new TMemo(p);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->SetReadOnly(true);
    MemoObs->setMaximumHeight(60);
    v->addWidget(MemoObs);
    // Connected last, once tbEst and QueryNFI, which the handler uses, exist.
    QueryNF->AfterScroll = [this](TDataSet &) { QueryNFAfterScroll(); };
    tbEst->SetEnabled(false);
}

TFormEstCancNF::~TFormEstCancNF() = default;

void TFormEstCancNF::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this, nullptr);
}

void TFormEstCancNF::FormClose(QObject *sender, TCloseAction &action)
{
    QueryNF->Close();
    QueryNFI->Close();
    TFormBase::FormClose(sender, action);
}

// Esc is taken over only while an invoice is loaded: it then offers to drop the invoice and leaves
// the form open whatever the answer. With nothing loaded, Esc goes to the base form like other
// keys.
void TFormEstCancNF::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE && QueryNF->Active() && !QueryNF->IsEmpty()) {
        key = 0;
        if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                           MENS_CONFIRMACAO) == mrYes) {
            QueryNF->Close();
            QueryNFI->Close();
            // Called by hand after the closing so that the button follows the now empty state.
            QueryNFAfterScroll();
        }
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormEstCancNF::QueryNFAfterScroll()
{
    const bool temNota = QueryNF->Active() && !QueryNF->IsEmpty();
    // Closed in both cases: without an invoice the grid stays empty, and with one the new
    // parameter takes effect at the next Open.
    QueryNFI->Close();
    if (temNota) {
        QueryNFI->Params()[0].SetValue(QueryNF->FieldByName(QStringLiteral("nfcod")).Value());
        QueryNFI->Open();
    }
    tbEst->SetEnabled(temNota);
}

// A code that finds no record is not an error here: QueryNF is left open but empty, so the items
// stay closed and tbEst disabled.
void TFormEstCancNF::MostraNota(int nfcod)
{
    QueryNF->Close();
    QueryNF->Params()[0].SetAsInteger(nfcod);
    QueryNF->Open();
    for (const char *c : {"nfvlpro", "nfvl"})
        QueryNF->FieldByName(QString::fromLatin1(c)).SetDisplayFormat(QStringLiteral("#,##0.00"));
    QueryNFAfterScroll();
    // MemoObs is a plain memo, not bound to DsNF, so its text has to be loaded on each change of
    // invoice.
    MemoObs->SetText(
        RetornaValorSQL(QStringLiteral("select nfobs from nf where nfcod = :0 "), nfcod)
            .AsString());
}

void TFormEstCancNF::tbBuscarClick(QObject *)
{
    if (!PesquisaRegistro(TServicoEstornoCancelamento::SQLPesquisa(), DsNF, nullptr, true))
        return;
    // The search works through DsNF, so the choice is read back from QueryNF. The code is taken as
    // an integer before MostraNota closes that same query.
    MostraNota(QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger());
}

void TFormEstCancNF::tbEstClick(QObject *)
{
    if (!QueryNF->Active() || QueryNF->IsEmpty())
        return;
    const int nfcod = QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger();
    try {
        // Checked before the question, so the user is not asked to confirm a reversal that would
        // be refused.
        servico_->ValidaEstorno(nfcod);
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    if (MostraMensagem(QStringLiteral("Deseja realmente estornar o cancelamento desta nota "
                                      "fiscal?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    try {
        // Lives only inside the try block, so it is destroyed before either the error or the
        // success message appears.
        TAguardeEscopo aguarde;
        servico_->EstornaCancelamento(nfcod, this);
    } catch (const Exception &e) {
        MostraMensagem(QStringLiteral("Erro ao estornar Nota. \r\n") + e.Message(),
                       MENS_ADVERTENCIA);
        // After a failure the invoice stays loaded and the button enabled, so the user can try
        // again.
        return;
    }
    MostraMensagem(QStringLiteral("Nota Fiscal Estornada."), MENS_INFORMACAO);
    // After success the screen is emptied, which keeps the same invoice from being reversed a
    // second time from here.
    MemoObs->SetText(QString());
    QueryNF->Close();
    QueryNFI->Close();
    tbEst->SetEnabled(false);
}

void TFormEstCancNF::tbSairClick(QObject *)
{
    Close();
}
