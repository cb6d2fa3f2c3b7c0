/*
 * Edits one row of the lote table and keeps its description composed from the other fields. The
 * constructor does nearly all the work: it sets up the query, the search and deletion rules and
 * the controls, then wraps event handlers already attached so that this screen's steps run along
 * with them. The manufacture date sits in a picker that is not bound to the query, so handlers
 * carry it across: AfterScroll from field to picker, BeforePost from picker to field. Leaving a
 * control leads to MontaDescricaoLote, which writes lotedes while a record is being edited.
 */
#include "products/FormLote.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "products/CamposCadastroProduto.h"
#include "shell/RegistroTelas.h"

#include <QGridLayout>

#include <optional>

QPointer<TFormLote> FormLote;

namespace {

} // namespace

TFormLote::TFormLote(QWidget *parent) : TFormTabelaSimples(parent)
{
    setObjectName(QStringLiteral("FormLote"));
    SetCaption(QStringLiteral("Manutenção de Lote"));
    resize(680, 320);

    QueryLote = new TQuery(&dbvux(), this);
    QueryLote->setObjectName(QStringLiteral("QueryLote"));
    QueryLote->SQL().SetText(
        QStringLiteral("select lotecod, loteprocod, lotedes, lotepartida, lotedtfab, lotedtvenc, "
                       "lotelab from lote where lotecod = :0"));
    QueryLote->AddField(QStringLiteral("lotecod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryLote->AddField(QStringLiteral("loteprocod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Produto"))
        .SetRequired(true);
    QueryLote->AddField(QStringLiteral("lotedes"), ftString, 200)
        .SetDisplayLabel(QStringLiteral("Lote"))
        .SetRequired(true);
    QueryLote->AddField(QStringLiteral("lotepartida"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("LOTE"))
        .SetRequired(true);
    QueryLote->AddField(QStringLiteral("lotedtfab"), ftDate)
        .SetDisplayLabel(QStringLiteral("Dt.Fabricação"))
        .SetRequired(true);
    QueryLote->AddField(QStringLiteral("lotedtvenc"), ftDate)
        .SetDisplayLabel(QStringLiteral("Dt.Vencimento"));
    QueryLote->AddField(QStringLiteral("lotelab"), ftString, 80)
        .SetDisplayLabel(QStringLiteral("Laboratório"));
    QueryLote->SetCachedUpdates(true);

    UsLote = new TUpdateSQL(this);
    UsLote->setObjectName(QStringLiteral("UsLote"));
    // Only the delete statement is given here; :OLD_lotecod stands for the key as it was when the
    // row was read.
    UsLote->DeleteSQL().SetText(QStringLiteral("delete from lote where lotecod = :OLD_lotecod"));
    QueryLote->SetUpdateObject(UsLote);

    DsLote = new TDataSource(this);
    DsLote->setObjectName(QStringLiteral("DsLote"));
    // Typing in a bound edit does not start editing by itself; the record must first be put into
    // edit or insert state.
    DsLote->SetAutoEdit(false);
    DsLote->SetDataSet(QueryLote);

    TConfiguracao configuracao;
    configuracao.Botoes = bcNovo | bcAlterar | bcGravar | bcExcluir | bcBuscar | bcSair;
    configuracao.CampoChave = QStringLiteral("lotecod");
    configuracao.CampoDescricao = QStringLiteral("loteprocod");
    configuracao.ObjetoExclusao = QStringLiteral("a Aplicação");
    configuracao.ExclusaoMostraFalha = false;
    // One nfilote row that uses the lot is enough to refuse the deletion with this message, hence
    // the limit 1.
    configuracao.VerificacoesExclusao = {
        {QStringLiteral("select nfilotelotecod from nfilote where nfilotelotecod = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Aplicação está sendo utilizada em Produto!")}};
    // The cast cuts the description to 80 characters, so the search pattern does not see the rest
    // of a longer one, although the field takes 200.
    configuracao.SQLBusca = QStringLiteral(
        "select lotecod, lotedes, lotedtfab ,lotedtvenc,lotelab  from lote where cast(lotedes as "
        "varchar(80)) like :0 order by lotedes");
    Configura(QueryLote, DsLote, configuracao);

    auto *grade = new QGridLayout(Cliente());
    QWidget *cliente = Cliente();
    LabelProduto =
        CriaRotuloGrade(grade, 0, QStringLiteral("LabelProduto"), QStringLiteral("Produto"));
    DBEditProCod = CriaDBEditCampo(cliente, DsLote, QStringLiteral("DBEditProCod"),
                                   QStringLiteral("loteprocod"), 6);
    bbPro =
        CriaBotaoLista(cliente, QStringLiteral("bbPro"), QStringLiteral("Listagem de Produtos"));
    EditProDes = CriaEditDescricao(cliente, QStringLiteral("EditProDes"));
    PoeLinhaCodigo(grade, 0, DBEditProCod, bbPro, nullptr, EditProDes);
    LabelPartida =
        CriaRotuloGrade(grade, 1, QStringLiteral("LabelPartida"), QStringLiteral("Lote"));
    DBEditPartida = CriaDBEditCampo(cliente, DsLote, QStringLiteral("DBEditPartida"),
                                    QStringLiteral("lotepartida"), 40);
    grade->addWidget(DBEditPartida, 1, 1);
    LabelFabricacao = CriaRotuloGrade(grade, 2, QStringLiteral("LabelFabricacao"),
                                      QStringLiteral("Dt.Fabricação"));
    // Unlike the expiry edit below, this control gets no data source; its date reaches lotedtfab
    // only through the BeforePost handler.
    DateTimePickerFab = new TDateTimePicker(cliente);
    DateTimePickerFab->SetName(QStringLiteral("DateTimePickerFab"));
    DateTimePickerFab->SetFormat(QStringLiteral("dd/MM/yyyy"));
    grade->addWidget(DateTimePickerFab, 2, 1, Qt::AlignLeft);
    LabelVencimento = CriaRotuloGrade(grade, 3, QStringLiteral("LabelVencimento"),
                                      QStringLiteral("Dt.Vencimento"));
    DBDateEditVenc = new TDBDateEdit(cliente);
    DBDateEditVenc->SetName(QStringLiteral("DBDateEditVenc"));
    DBDateEditVenc->SetDataSource(DsLote);
    DBDateEditVenc->SetDataField(QStringLiteral("lotedtvenc"));
    DBDateEditVenc->setMaximumWidth(130);
    grade->addWidget(DBDateEditVenc, 3, 1, Qt::AlignLeft);
    LabelLaboratorio = CriaRotuloGrade(grade, 4, QStringLiteral("LabelLaboratorio"),
                                       QStringLiteral("Laboratório"));
    DBEditLab = CriaDBEditCampo(cliente, DsLote, QStringLiteral("DBEditLab"),
                                QStringLiteral("lotelab"), 80);
    grade->addWidget(DBEditLab, 4, 1);
    LabelDescricao =
        CriaRotuloGrade(grade, 5, QStringLiteral("LabelDescricao"), QStringLiteral("Descrição"));
    DBEditDes = CriaDBEditCampo(cliente, DsLote, QStringLiteral("DBEditDes"),
                                QStringLiteral("lotedes"), 200);
    grade->addWidget(DBEditDes, 5, 1);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(6, 1);
    for (TDBEdit *edit : {DBEditPartida, DBEditLab, DBEditDes})
        edit->SetCharCase(ecUpperCase);

    // A typed code is looked up in pro alone, but the list also joins uve on uvetipo 'P'. A
    // product without such a packaging can be typed yet is not listed, and one with several
    // appears once for each.
    lookupPro_ = TCriadorLookup::Create(
        DBEditProCod, {EditProDes}, bbPro,
        ConsultasLookup(QStringLiteral("select prodes from pro where procod =:0 "),
                        QStringLiteral("select procod, prodes as Descrição, uvedes as embalagem "
                                       "from pro join uve on uveprocod = procod and uvetipo = "
                                       "'P' where cast(prodes as varchar(254)) like :0 order by "
                                       "prodes")));
    // After the product is looked up or chosen, the description is composed again.
    const TNotifyEvent saidaProduto = DBEditProCod->OnExit;
    // Assigning OnExit replaces the handler in place, so that one is copied first and called from
    // the new one; dropping the call would lose what it does. The button's OnClick below is
    // chained the same way.
    DBEditProCod->OnExit = {this, [this, saidaProduto](QObject *s) {
                                if (saidaProduto)
                                    saidaProduto(s);
                                MontaDescricaoLote();
                            }};
    const TNotifyEvent listaProduto = bbPro->OnClick;
    bbPro->OnClick = {this, [this, listaProduto](QObject *s) {
                          if (listaProduto)
                              listaProduto(s);
                          MontaDescricaoLote();
                      }};
    // These controls get both focus handlers replaced below, so the highlight set on entry has to
    // be undone here on exit.
    auto compoe = [this](QObject *s) {
        RestauraCorControle(s);
        MontaDescricaoLote();
    };
    // DBEditDes is left out: a description typed by hand stays until one of these controls, the
    // product edit or its button composes it again and overwrites it.
    for (TControl *controle : std::initializer_list<TControl *>{
             DBEditPartida, DBEditLab, DateTimePickerFab, DBDateEditVenc}) {
        controle->OnEnter = [](QObject *s) { DestacaControle(s); };
        controle->OnExit = {this, compoe};
    }

    TTabelaSimples tabela;
    tabela.Tabela = QStringLiteral("lote");
    tabela.Chave = QStringLiteral("lotecod");
    tabela.Sequencia = QStringLiteral("lote_lotecod_seq");
    tabela.PrimeiroCampo = QStringLiteral("loteprocod");
    // Has to come before the wrappers below. They save the handlers in place at that moment and
    // call them without the empty test used for the product's, so the handlers must exist by then.
    LigaEventosTabelaSimples(this, QueryLote, DsLote, tabela,
                             [this]() -> TFormTabelaSimples * { return this; });

    const TDataSetNotifyEvent novo = QueryLote->OnNewRecord;
    QueryLote->OnNewRecord = {this, [this, novo](TDataSet &d) {
                                  // The inherited step runs first; the picker then starts at the
                                  // server's date rather than the workstation's.
                                  novo(d);
                                  // The expiry stays empty until the user sets it.
                                  DateTimePickerFab->SetDate(DataHoraServidor().date());
                              }};
    const TDataSetNotifyEvent antesGravar = QueryLote->BeforePost;
    QueryLote->BeforePost = {
        this, [this, antesGravar](TDataSet &d) {
            // Copied before the chained handler runs, so that whatever it checks or saves already
            // has the picker's date; lotedtfab is a required field.
            d.FieldByName(QStringLiteral("lotedtfab")).SetValue(Variant(DateTimePickerFab->Date()));
            antesGravar(d);
        }};
    const TDataSetNotifyEvent rolagem = QueryLote->AfterScroll;
    QueryLote->AfterScroll = {
        this, [this, rolagem](TDataSet &d) {
            rolagem(d);
            const int codigo = d.FieldByName(QStringLiteral("lotecod")).AsInteger();
            // A record that has no code yet leaves the picker alone, so the date proposed for a
            // new lot is not replaced from an empty field.
            if (codigo > 0) {
                const QDate fabricacao = d.FieldByName(QStringLiteral("lotedtfab")).AsDate();
                if (fabricacao.isValid())
                    DateTimePickerFab->SetDate(fabricacao);
            }
            // The product's name is reached through the lot's saved row, so it reflects the
            // loteprocod in the table and not a code just typed.
            CarregaControlesSQL(QStringLiteral("Select  (select prodes from pro where "
                                               "loteprocod = procod ) from lote where lotecod = "
                                               ":0 "),
                                Variant(codigo), {EditProDes});
        }};
    const TNotifyEvent estado = DsLote->OnStateChange;
    DsLote->OnStateChange = {this, [this, estado](QObject *s) {
                                 estado(s);
                                 DsLoteStateChange();
                             }};
    // Called once directly because no state change has happened yet; without it these controls
    // would keep their default state until the first one.
    DsLoteStateChange();
}

TFormLote::~TFormLote() = default;

void TFormLote::FormShow(QObject *sender)
{
    TFormTabelaSimples::FormShow(sender);
    DsLoteStateChange();
}

// Enables the picker, the expiry edit and the product button only in edit or insert state. The
// picker and the button have no data source of their own to follow, so this must run at each state
// change.
void TFormLote::DsLoteStateChange()
{
    const bool editando = QueryLote->EmEdicao();
    DateTimePickerFab->SetEnabled(editando);
    DBDateEditVenc->SetEnabled(editando);
    bbPro->SetEnabled(editando);
}

// Works from its arguments alone. "A12", 05/03/2024, 05/03/2026 and "XYZ" give "LOTE: A12 Dt.
// Fab.: 05/03/2024 Dt. Vencto.: 05/03/2026 Laboratório: XYZ". A blank batch or laboratory and an
// invalid expiry drop out together with their labels, while the manufacture label is written in
// all cases. Without a batch the text begins with a space, since each later part brings its own.
QString TFormLote::DescricaoLote(const QString &partida, const QDate &fabricacao,
                                 const QDate &vencimento, const QString &laboratorio)
{
    QString descricao;
    if (!partida.trimmed().isEmpty())
        descricao = QStringLiteral("LOTE: ") + partida;
    descricao += QStringLiteral(" Dt. Fab.: ") + fabricacao.toString(QStringLiteral("dd/MM/yyyy"));
    if (vencimento.isValid())
        descricao +=
            QStringLiteral(" Dt. Vencto.: ") + vencimento.toString(QStringLiteral("dd/MM/yyyy"));
    if (!laboratorio.trimmed().isEmpty())
        descricao += QStringLiteral(" Laboratório: ") + laboratorio;
    return descricao;
}

void TFormLote::MontaDescricaoLote()
{
    // Controls can also lose focus while a record is only being viewed; the stored description
    // must stay untouched then.
    if (!QueryLote->EmEdicao())
        return;
    // The expiry as it stands in its edit (a date not yet complete counts as none).
    const QDate vencimento =
        QDate::fromString(DBDateEditVenc->Text(), QStringLiteral("dd/MM/yyyy"));
    // Takes the values from the controls rather than the fields, because the picker's date is not
    // in lotedtfab until the record is posted.
    QueryLote->FieldByName(QStringLiteral("lotedes"))
        .SetAsString(DescricaoLote(DBEditPartida->Text(), DateTimePickerFab->Date(), vencimento,
                                   DBEditLab->Text()));
}

// Binds the code to :0, the query's single parameter, and reopens it. A code that does not exist
// leaves the query open with no row.
void TFormLote::CarregaLote(int lotecod)
{
    QueryLote->Close();
    QueryLote->Params()[0].SetValue(Variant(lotecod));
    QueryLote->Open();
}

TFormLote *MostraLote(int lotecod)
{
    // Each call makes a screen of its own; the form variable points to the newest.
    std::optional<TEscopoAberturaTela> escopo;
    // The scope is created only when no screen key is being opened already, so a key set by the
    // caller is kept. Being a local optional, it lasts through the construction, Show and the
    // load, and ends on return.
    if (ChaveTelaEmAbertura().isEmpty())
        escopo.emplace(QStringLiteral("formlote"));
    auto *tela = new TFormLote;
    FormLote = tela;
    tela->Show();
    // Loaded after Show, so FormShow has already run when the lot is opened.
    tela->CarregaLote(lotecod);
    return tela;
}

TFormLote *MostraFormLote()
{
    std::optional<TEscopoAberturaTela> escopo;
    if (ChaveTelaEmAbertura().isEmpty())
        escopo.emplace(QStringLiteral("formlote"));
    // No screen is made directly here: FormLote is handed to MostrarForm. After a call to
    // MostraLote that pointer holds the newest lot screen, and it turns null when that screen is
    // destroyed.
    return MostrarForm(FormLote);
}
