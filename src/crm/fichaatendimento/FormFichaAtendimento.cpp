/*
 * Edits a service sheet (table fa) and its product items (table fai) on a form with two pages.
 * Both queries cache their updates, so changes stay in memory until tbGravarClick validates them,
 * posts the sheet and writes sheet and items in one transaction. MostraFicha reloads what is not
 * bound to the sheet's fields, namely the pickers, the descriptions, the total and the items.
 * AtualizaEstado derives what the user may touch from whether QueryFa is in edit. Items change
 * only while the sheet is in edit, because they are saved with it.
 */
#include "crm/fichaatendimento/FormFichaAtendimento.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/RelatorioJasper.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "products/CamposCadastroProduto.h"
#include "shell/MenuDispatcher.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Becomes null by itself when the form is destroyed, so it never points to a dead form.
QPointer<TFormFichaAtendimento> FormFichaAtendimento;

namespace {

// The form opens with code 0, which shows an empty sheet; 0 is also the code a new sheet carries
// until QueryFaBeforePost draws a real one.
const char *const SQLFicha =
    "select facod, faempparcod, facadusuparcod, faprotocolo, fadtlanc, fadtfech, facliparcod, "
    "facfparcod, fanfcod, fanfnum, fanfserie, favl, facanal, fadtencaminhamento, fadepecod, "
    "fareclamante, fafinalizado, fasta, faurl from fa where facod = :0";

// The description comes from pro and is there for display; UsFai's statements leave it out. The
// casts cut both texts at 254 characters, the size declared for these fields in the constructor.
const char *const SQLItens =
    "select faifacod, faiprocod, prodes, faiprovl, cast(faidefeito as varchar(254)) as "
    "faidefeito, cast(faiobs as varchar(254)) as faiobs from fai join pro on procod = faiprocod "
    "where faifacod = :0 order by faiprocod";

// The lookups of the client and the final consumer: parties that are clients.
const char *const ClientePorCodigo = "select pardes from par where parcod =:0 ";
const char *const ListagemClientes =
    "select parcod,pardes as Descrição from par join cli on cliparcod = parcod where "
    "cast(pardes as varchar(254)) like :0 order by pardes";

// The status of a closed sheet. QueryFaBeforePost writes it together with fafinalizado "S" and
// compares the stored status with it to keep a closed sheet closed.
const QString Finalizada = QStringLiteral("FA");

// These pickers are not bound to the dataset. MostraData fills them from the fields, and
// QueryFaBeforePost copies the forwarding and closing dates back.
TDateTimePicker *DataFicha(QWidget *pai, const char *nome)
{
    auto *data = new TDateTimePicker(pai);
    data->SetName(QString::fromLatin1(nome));
    data->setMaximumWidth(160);
    return data;
}

// The date as a field holds it; an empty date leaves the picker at the current date and time.
void MostraData(TDateTimePicker *data, const TField &campo)
{
    // Qt takes a null QTime beside a valid date as midnight, so a stored date is shown without any
    // time part.
    data->SetDateTime(campo.IsNull() ? DataHoraServidor()
                                     : QDateTime(campo.AsDateTime().date(), QTime()));
}

} // namespace

// The order matters. The queries and sources come first because MontaTela binds controls to DsFa
// and DsFai, and the dataset events are connected last because their handlers use controls that
// MontaTela creates.
TFormFichaAtendimento::TFormFichaAtendimento(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormFichaAtendimento"));
    SetCaption(QStringLiteral("Ficha de Atendimento"));
    SetKeyPreview(true);
    resize(820, 560);

    QueryFa = new TQuery(&dbvux(), this);
    QueryFa->setObjectName(QStringLiteral("QueryFa"));
    QueryFa->SQL().SetText(QString::fromLatin1(SQLFicha));
    // With cached updates a Post changes only memory. The row reaches the table when tbGravarClick
    // calls ApplyUpdates.
    QueryFa->SetCachedUpdates(true);
    const auto campo = [this](const char *nome, TFieldType tipo, int tamanho,
                              const char *rotulo) -> TField & {
        return QueryFa->AddField(QString::fromLatin1(nome), tipo, tamanho)
            .SetDisplayLabel(QString::fromUtf8(rotulo));
    };
    campo("facod", ftInteger, 0, "Código");
    campo("faempparcod", ftInteger, 0, "Empresa");
    campo("facadusuparcod", ftInteger, 0, "Usuário");
    // The fields marked as required are also checked by VerificaFicha before the Post, with a
    // message for each and the focus on its control.
    campo("faprotocolo", ftString, 40, "Protocolo").SetRequired(true);
    campo("fadtlanc", ftDate, 0, "Dt. Lançamento");
    campo("fadtfech", ftDate, 0, "Dt. Fechamento");
    campo("facliparcod", ftInteger, 0, "Cliente").SetRequired(true);
    campo("facfparcod", ftInteger, 0, "Consumidor Final").SetRequired(true);
    campo("fanfcod", ftInteger, 0, "Nota");
    campo("fanfnum", ftInteger, 0, "NFe / NFCe").SetRequired(true);
    campo("fanfserie", ftString, 3, "Serie").SetRequired(true);
    campo("favl", ftFloat, 0, "Vl. Total ").SetDisplayFormat(QStringLiteral("#0.00"));
    campo("facanal", ftString, 60, "Canal de Atendimento").SetRequired(true);
    // No bound control writes this field; its value arrives from DtEncaminhamento in
    // QueryFaBeforePost.
    campo("fadtencaminhamento", ftDate, 0, "Dt. Encaminhamento").SetRequired(true);
    campo("fadepecod", ftInteger, 0, "Departamento").SetRequired(true);
    campo("fareclamante", ftString, 120, "Reclamante").SetRequired(true);
    campo("fafinalizado", ftString, 1, "Finalizado");
    campo("fasta", ftString, 2, "Status");
    campo("faurl", ftString, 254, "URL dos Documentos");
    UsFa = new TUpdateSQL(this);
    UsFa->setObjectName(QStringLiteral("UsFa"));
    // Only the delete is fixed here, since MontaSQLGravacao is called for table fa at each post.
    // The OLD_ prefix binds the value the row had when it was read.
    UsFa->DeleteSQL().SetText(QStringLiteral("delete from fa where facod = :OLD_facod"));
    QueryFa->SetUpdateObject(UsFa);
    DsFa = CriaFonteCadastro(this, QStringLiteral("DsFa"), QueryFa);

    QueryFai = new TQuery(&dbvux(), this);
    QueryFai->setObjectName(QStringLiteral("QueryFai"));
    QueryFai->SQL().SetText(QString::fromLatin1(SQLItens));
    QueryFai->SetCachedUpdates(true);
    // Hidden from the user but needed in the row, as it links the item to its sheet and is half of
    // the key used below.
    QueryFai->AddField(QStringLiteral("faifacod"), ftInteger).SetVisible(false);
    QueryFai->AddField(QStringLiteral("faiprocod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Cod"));
    QueryFai->AddField(QStringLiteral("prodes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Produto"))
        .SetDisplayWidth(40);
    QueryFai->AddField(QStringLiteral("faiprovl"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Vl.Venda"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    QueryFai->AddField(QStringLiteral("faidefeito"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Defeito"))
        .SetDisplayWidth(40);
    QueryFai->AddField(QStringLiteral("faiobs"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Inf.Adicionais"))
        .SetDisplayWidth(40);
    UsFai = new TUpdateSQL(this);
    UsFai->setObjectName(QStringLiteral("UsFai"));
    UsFai->InsertSQL().SetText(
        QStringLiteral("insert into fai (faifacod, faiprocod, faiprovl, faidefeito, faiobs) "
                       "values (:faifacod, :faiprocod, :faiprovl, :faidefeito, :faiobs)"));
    // Sheet code and product code together identify an item. The where clause uses their old
    // values, so the row is still found if the key itself was changed.
    UsFai->ModifySQL().SetText(QStringLiteral(
        "update fai set faifacod = :faifacod, faiprocod = :faiprocod, faiprovl = :faiprovl, "
        "faidefeito = :faidefeito, faiobs = :faiobs where faifacod = :OLD_faifacod and "
        "faiprocod = :OLD_faiprocod"));
    UsFai->DeleteSQL().SetText(QStringLiteral(
        "delete from fai where faifacod = :OLD_faifacod and faiprocod = :OLD_faiprocod"));
    QueryFai->SetUpdateObject(UsFai);
    DsFai = CriaFonteCadastro(this, QStringLiteral("DsFai"), QueryFai);

    TConfiguracaoCadastro c;
    c.Fonte = DsFa;
    c.Titulo = QStringLiteral("FICHA DE ATENDIMENTO [v24.09.06.01]");
    c.Botoes = bcEdicao | bcAtualizar | bcAjuda | bcSair;
    c.PainelCodigo = pcBarra;
    c.CampoChave = QStringLiteral("facod");
    c.CampoDescricao = QStringLiteral("faprotocolo");
    c.ObjetoExclusao = QStringLiteral("o Protocolo");
    c.ExclusaoMostraFalha = false;
    // The protocol is text, so the descending order is alphabetical: "9" comes before "10".
    c.SQLBusca = QStringLiteral(
        "select facod,faempparcod , parcod as Clicod, pardes as Descrição, faprotocolo as "
        "Protocolo,fadtlanc as DtLançamento,  fadtfech as DtFechamento, fasta as Status from fa "
        "join par on facliparcod = parcod where faprotocolo like :0 order by faprotocolo desc");
    c.CampoFocoBusca = QStringLiteral("faprotocolo");
    // DsFa's state change is connected by hand further down, to AtualizaEstado. That method calls
    // the controller's AtualizaToolbar itself and then adjusts the buttons to this form's rules.
    c.LigaEstado = false;
    c.LigaCodigo = false;
    new TControladorCadastro(this, c);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir"), 6);
    tbNovo->OnClick = {this, &TFormFichaAtendimento::tbNovoClick};
    tbGravar->OnClick = {this, &TFormFichaAtendimento::tbGravarClick};
    tbAtualizar->OnClick = {this, &TFormFichaAtendimento::tbAtualizarClick};
    tbImprimir->OnClick = {this, &TFormFichaAtendimento::tbImprimirClick};

    MontaTela();
    // Has to follow MontaTela, which creates PageControl1.
    Cadastro()->DefinePaginas(PageControl1);

    QueryFa->AfterScroll = {this, [this](TDataSet &) { MostraFicha(); }};
    // Cancelling QueryFa restores only its own fields. MostraFicha then puts back the pickers and
    // descriptions and drops the pending item changes, and AtualizaEstado locks the controls
    // again.
    QueryFa->AfterCancel = {this, [this](TDataSet &d) {
                                Cadastro()->AposCancelar(d);
                                MostraFicha();
                                AtualizaEstado();
                            }};
    // Code 0 means "not drawn yet" and is replaced in QueryFaBeforePost. The "N" must match the
    // unchecked value of DBCheckFinalizado.
    QueryFa->OnNewRecord = {
        this, [](TDataSet &d) {
            d.FieldByName(QStringLiteral("facod")).SetAsInteger(0);
            d.FieldByName(QStringLiteral("fasta")).SetAsString(QStringLiteral("AA"));
            d.FieldByName(QStringLiteral("fafinalizado")).SetAsString(QStringLiteral("N"));
            d.FieldByName(QStringLiteral("favl")).SetAsFloat(0);
        }};
    QueryFa->BeforePost = {this, [this](TDataSet &d) { QueryFaBeforePost(d); }};
    QueryFa->AfterDelete = {this, [this](TDataSet &d) { QueryFaAfterDelete(d); }};
    // Any move into or out of edit, in the sheet or in its items, recomputes the buttons and the
    // locked controls.
    DsFa->OnStateChange = {this, [this](QObject *) { AtualizaEstado(); }};
    DsFai->OnStateChange = {this, [this](QObject *) { AtualizaEstado(); }};
    AtualizaEstado();
}

TFormFichaAtendimento::~TFormFichaAtendimento() = default;

void TFormFichaAtendimento::MontaTela()
{
    auto *layout = new QVBoxLayout(Cliente());
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);
    TabSheetCadastro = PageControl1->AddPage(QStringLiteral("Cadastro"));
    TabSheetCadastro->SetName(QStringLiteral("TabSheetCadastro"));
    TabSheetItens = PageControl1->AddPage(QStringLiteral("Itens"));
    TabSheetItens->SetName(QStringLiteral("TabSheetItens"));
    MontaCadastro();
    MontaItens();
}

// Lays the sheet's fields on a grid. The counter linha holds the current row and is advanced by
// the last control placed on it, so a field added to a row must go before that increment.
void TFormFichaAtendimento::MontaCadastro()
{
    QWidget *pai = TabSheetCadastro;
    auto *grade = new QGridLayout(pai);
    int linha = 0;
    const auto rotulo = [&grade, pai](int l, int col, const char *texto) {
        grade->addWidget(new TLabel(QString::fromUtf8(texto), pai), l, col);
    };
    const auto edit = [this, pai](const char *nome, const char *campo) {
        return CriaDBEditCampo(pai, DsFa, QString::fromLatin1(nome), QString::fromLatin1(campo));
    };
    // Builds one whole row: label, code, list button, optional "+" and description. The created
    // controls are handed back through the reference parameters. A null mais leaves out the "+",
    // as the department row does.
    const auto codigo = [&](const char *texto, const char *nome, const char *campo,
                            const char *nomeBotao, const char *nomeMais, const char *nomeDes,
                            TDBEdit *&cod, TBitBtn *&botao, TSpeedButton **mais, TEdit *&des) {
        rotulo(linha, 0, texto);
        cod = edit(nome, campo);
        cod->setMaximumWidth(90);
        botao = CriaBotaoLista(pai, QString::fromLatin1(nomeBotao), QStringLiteral("Listagem"));
        des = CriaEditDescricao(pai, QString::fromLatin1(nomeDes));
        TSpeedButton *novo = nullptr;
        if (mais) {
            novo = new TSpeedButton(pai);
            novo->SetName(QString::fromLatin1(nomeMais));
            novo->setText(QStringLiteral("+"));
            *mais = novo;
        }
        PoeLinhaCodigo(grade, linha++, cod, botao, novo, des);
    };

    rotulo(linha, 0, "Protocolo");
    DBEditProtocolo = edit("DBEditProtocolo", "faprotocolo");
    DBEditProtocolo->setMaximumWidth(200);
    grade->addWidget(DBEditProtocolo, linha, 1);
    rotulo(linha, 2, "Dt. Lançamento");
    DtLanc = DataFicha(pai, "DtLanc");
    // For display only: fadtlanc is written from the server's date in QueryFaBeforePost, not from
    // this picker.
    DtLanc->SetEnabled(false);
    grade->addWidget(DtLanc, linha++, 3);
    codigo("Cliente", "DBEditCliCod", "facliparcod", "bbCli", "bbNovoCli", "EditCliDes",
           DBEditCliCod, bbCli, &bbNovoCli, EditCliDes);
    codigo("Consumidor Final", "DBEditCFCod", "facfparcod", "bbCF", "bbNovoCF", "EditCFDes",
           DBEditCFCod, bbCF, &bbNovoCF, EditCFDes);
    rotulo(linha, 0, "NFe / NFCe");
    DBEditNFNum = edit("DBEditNFNum", "fanfnum");
    DBEditNFNum->setMaximumWidth(120);
    grade->addWidget(DBEditNFNum, linha, 1);
    rotulo(linha, 2, "Serie");
    DBEditSerie = edit("DBEditSerie", "fanfserie");
    DBEditSerie->setMaximumWidth(60);
    grade->addWidget(DBEditSerie, linha++, 3);
    rotulo(linha, 0, "Reclamante");
    DBEditReclamante = edit("DBEditReclamante", "fareclamante");
    DBEditReclamante->SetCharCase(ecUpperCase);
    grade->addWidget(DBEditReclamante, linha++, 1, 1, 3);
    rotulo(linha, 0, "Canal de Atendimento");
    DBEditCanal = edit("DBEditCanal", "facanal");
    DBEditCanal->SetCharCase(ecUpperCase);
    grade->addWidget(DBEditCanal, linha++, 1, 1, 3);
    codigo("Departamento", "DBEditDepeCod", "fadepecod", "bbDepe", nullptr, "EditDepeDes",
           DBEditDepeCod, bbDepe, nullptr, EditDepeDes);
    rotulo(linha, 0, "Dt. Encaminhamento");
    DtEncaminhamento = DataFicha(pai, "DtEncaminhamento");
    grade->addWidget(DtEncaminhamento, linha++, 1);
    DBCheckFinalizado = new TDBCheckBox(pai);
    DBCheckFinalizado->SetName(QStringLiteral("DBCheckFinalizado"));
    DBCheckFinalizado->setText(QStringLiteral("Finalizado"));
    DBCheckFinalizado->SetDataSource(DsFa);
    DBCheckFinalizado->SetDataField(QStringLiteral("fafinalizado"));
    // The same "S" and "N" are compared as text in AtualizaEstado and QueryFaBeforePost, so the
    // three places must change together.
    DBCheckFinalizado->SetValueChecked(QStringLiteral("S"));
    DBCheckFinalizado->SetValueUnchecked(QStringLiteral("N"));
    DBCheckFinalizado->OnClick = {this, &TFormFichaAtendimento::DBCheckFinalizadoClick};
    grade->addWidget(DBCheckFinalizado, linha, 0);
    rotulo(linha, 2, "Dt. Fechamento");
    DtFech = DataFicha(pai, "DtFech");
    grade->addWidget(DtFech, linha++, 3);
    rotulo(linha, 0, "Status");
    DBEditSta = edit("DBEditSta", "fasta");
    // The status is set by code: "AA" on a new record and Finalizada when the sheet is closed.
    DBEditSta->SetReadOnly(true);
    DBEditSta->setMaximumWidth(60);
    grade->addWidget(DBEditSta, linha++, 1);
    rotulo(linha, 0, "URL dos Documentos");
    DBEditURL = edit("DBEditURL", "faurl");
    grade->addWidget(DBEditURL, linha++, 1, 1, 3);
    grade->setRowStretch(linha, 1);
    grade->setColumnStretch(1, 1);

    // The protocol takes digits and the comma.
    DBEditProtocolo->OnKeyPress = [](QObject *, QChar &key) {
        // Characters below the space pass, so that Backspace and Enter keep working. From the
        // space on, only digits and the comma are kept: "a" is replaced by a null character, while
        // "7" and "," go through.
        if (key >= QLatin1Char(' ') && !key.isDigit() && key != QLatin1Char(','))
            key = QChar();
    };
    for (TDBEdit *e : {DBEditProtocolo, DBEditReclamante, DBEditCanal}) {
        e->OnEnter = [](QObject *s) { DestacaControle(s); };
        e->OnExit = [](QObject *s) { RestauraCorControle(s); };
    }
    // Ties a code field to its description and its list button. The first query finds the
    // description for one code, and the second lists the rows whose description matches a pattern.
    const auto lookup = [this](TDBEdit *cod, TEdit *des, TBitBtn *botao, const char *porCodigo,
                               const char *listagem) {
        TCriadorLookup::CreateComDataSet(
            cod, {des}, botao, QueryFa,
            ConsultasLookup(QString::fromUtf8(porCodigo), QString::fromUtf8(listagem)));
    };
    lookup(DBEditCliCod, EditCliDes, bbCli, ClientePorCodigo, ListagemClientes);
    lookup(DBEditCFCod, EditCFDes, bbCF, ClientePorCodigo, ListagemClientes);
    lookup(DBEditDepeCod, EditDepeDes, bbDepe, "select depedes from depe where depecod =:0 ",
           "select depecod,depedes as Descrição from depe where cast(depedes as varchar(254)) "
           "like :0 order by depedes");
    // The client screen: opened, or brought to the front when it is open.
    for (TSpeedButton *mais : {bbNovoCli, bbNovoCF})
        mais->OnClick = {this, [](QObject *) { AbreChaveMenu(QStringLiteral("formcli")); }};
}

// The entry controls are plain edits, not bound to QueryFai: IncluiItem copies them into the item
// row, and DBGridItensDblClick brings a row back to them. The product listing takes the company
// from a database session setting. When that is unset or empty it becomes null, the join matches
// nothing, and the listing is empty instead of failing on the cast.
void TFormFichaAtendimento::MontaItens()
{
    QWidget *pai = TabSheetItens;
    auto *layout = new QVBoxLayout(pai);
    gbItens = new TGroupBox(QStringLiteral("Produto"), pai);
    gbItens->SetName(QStringLiteral("gbItens"));
    auto *grade = new QGridLayout(gbItens);
    grade->addWidget(new TLabel(QStringLiteral("Produto"), gbItens), 0, 0);
    EditProCod = new TEdit(gbItens);
    EditProCod->SetName(QStringLiteral("EditProCod"));
    EditProCod->setMaximumWidth(90);
    bbPro =
        CriaBotaoLista(gbItens, QStringLiteral("bbPro"), QStringLiteral("Listagem de Produtos"));
    EditProDes = CriaEditDescricao(gbItens, QStringLiteral("EditProDes"));
    PoeLinhaCodigo(grade, 0, EditProCod, bbPro, nullptr, EditProDes);
    grade->addWidget(new TLabel(QStringLiteral("Vl. Venda"), gbItens), 1, 0);
    EditVl = new TEdit(gbItens);
    EditVl->SetName(QStringLiteral("EditVl"));
    EditVl->setMaximumWidth(120);
    grade->addWidget(EditVl, 1, 1);
    grade->addWidget(new TLabel(QStringLiteral("Defeito"), gbItens), 2, 0);
    EditDefeito = new TEdit(gbItens);
    EditDefeito->SetName(QStringLiteral("EditDefeito"));
    // Matches the size of the faidefeito field and of the cast in SQLItens.
    EditDefeito->SetMaxLength(254);
    EditDefeito->SetCharCase(ecUpperCase);
    grade->addWidget(EditDefeito, 2, 1);
    grade->addWidget(new TLabel(QStringLiteral("Inf. Adicionais"), gbItens), 3, 0);
    MemoInf = new TMemo(gbItens);
    MemoInf->SetName(QStringLiteral("MemoInf"));
    MemoInf->setMaximumHeight(60);
    grade->addWidget(MemoInf, 3, 1);
    grade->setColumnStretch(1, 1);
    layout->addWidget(gbItens);

    DBGridItens = new TDBGrid(pai);
    DBGridItens->SetName(QStringLiteral("DBGridItens"));
    DBGridItens->SetDataSource(DsFai);
    // Rows are not edited in the grid. Changes go through the double click and IncluiItem, which
    // keep the total in step.
    DBGridItens->SetReadOnly(true);
    for (const char *c : {"faiprocod", "prodes", "faiprovl", "faidefeito", "faiobs"})
        AdicionaColuna(DBGridItens, c);
    layout->addWidget(DBGridItens, 1);
    auto *rodape = new QHBoxLayout;
    rodape->addStretch(1);
    rodape->addWidget(new TLabel(QStringLiteral("Vl. Total "), pai));
    // Not bound to favl; the methods that load, sum or start a sheet write its text.
    EditTotal = CriaEditDescricao(pai, QStringLiteral("EditTotal"));
    EditTotal->setMaximumWidth(120);
    rodape->addWidget(EditTotal);
    layout->addLayout(rodape);

    TCompCtrl::Cria(EditVl)->AceitarDecimal();
    // The company's products for sale; the company is the session's setting, not text.
    TCriadorLookup::Create(
        EditProCod, {EditProDes}, bbPro,
        ConsultasLookup(QStringLiteral("select prodes from pro where procod =:0 "),
                        QStringLiteral("select procod,prodes as Descrição from pro join est on "
                                       "estprocod = procod and estempparcod = "
                                       "cast(nullif(current_setting('orvalek.empresa', true), '') "
                                       "as integer) where estdispven = 'S' and cast(prodes as "
                                       "varchar(254)) like :0 order by prodes")));
    DBGridItens->OnDblClick = {this, &TFormFichaAtendimento::DBGridItensDblClick};
    // Leaving the group drops a product that was typed but not added, so nothing half-entered
    // seems to belong to the sheet.
    gbItens->OnExit = {this, [this](QObject *) { LimpaItem(); }};
}

// Starts on the first page with an empty sheet. MostraFicha leaves the pickers alone when there is
// no record, so they are set here, after AbreFicha.
void TFormFichaAtendimento::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    PageControl1->SetActivePageIndex(0);
    AbreFicha(0);
    const QDateTime agora = DataHoraServidor();
    for (TDateTimePicker *data : {DtLanc, DtEncaminhamento, DtFech})
        data->SetDateTime(agora);
}

void TFormFichaAtendimento::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter in the additional information adds the item instead of moving on.
    if (key == QChar(u'\r') && MemoInf->hasFocus()) {
        // Clearing the key marks it as handled, so no line break is typed into the memo.
        key = QChar();
        IncluiItem();
        return;
    }
    TFormBase::FormKeyPress(sender, key);
}

// Loads the sheet with this code and then refreshes the rest of the form. The query is closed
// first because a parameter takes effect at the next Open. A code that does not exist leaves the
// sheet and its items empty, without an error.
void TFormFichaAtendimento::AbreFicha(int codigo)
{
    QueryFa->Close();
    QueryFa->Params()[0].SetValue(Variant(codigo));
    QueryFa->Open();
    MostraFicha();
    AtualizaEstado();
}

// Refreshes everything that does not follow the current record by itself. It discards pending item
// changes, so it must not be called while unsaved items are still wanted.
void TFormFichaAtendimento::MostraFicha()
{
    const TField &codigo = QueryFa->FieldByName(QStringLiteral("facod"));
    const int ficha = QueryFa->IsEmpty() ? 0 : codigo.AsInteger();
    MostraCodigoPainel(this, codigo);
    // The three subselects and the list of controls pair by position: department, client, final
    // consumer. Reordering one without the other would show a name beside the wrong code.
    CarregaControlesSQL(QStringLiteral("select (select depedes from depe where depecod = "
                                       "fadepecod), (select pardes from par where parcod = "
                                       "facliparcod), (select pardes from par where parcod = "
                                       "facfparcod) from fa where facod = :0"),
                        Variant(ficha), {EditDepeDes, EditCliDes, EditCFDes});
    // Without a record the pickers keep their dates; FormShow and tbNovoClick set them for that
    // case.
    if (!QueryFa->IsEmpty()) {
        MostraData(DtLanc, QueryFa->FieldByName(QStringLiteral("fadtlanc")));
        MostraData(DtEncaminhamento, QueryFa->FieldByName(QStringLiteral("fadtencaminhamento")));
        MostraData(DtFech, QueryFa->FieldByName(QStringLiteral("fadtfech")));
    }
    EditTotal->SetText(FormatFloat(QStringLiteral("#0.00"),
                                   QueryFa->FieldByName(QStringLiteral("favl")).AsFloat()));
    // The cached item changes belong to the sheet being left. They are cancelled before the query
    // reopens for the other code.
    if (QueryFai->UpdatesPending())
        QueryFai->CancelUpdates();
    QueryFai->Close();
    QueryFai->Params()[0].SetValue(Variant(ficha));
    QueryFai->Open();
}

// Recomputes what is enabled from the current state alone, so it can be called at any time and as
// often as needed.
void TFormFichaAtendimento::AtualizaEstado()
{
    // State events may arrive while the form is still being built, before the controller or the
    // pages exist.
    if (!Cadastro() || !PageControl1)
        return;
    // Runs first because the loop below narrows what it decided: a button the controller disabled
    // stays disabled, and one it enabled is turned off during edit. The buttons set after the loop
    // do not depend on it.
    Cadastro()->AtualizaToolbar();
    const bool editando = QueryFa->EmEdicao();
    for (TToolButton *b : {tbNovo, tbBuscar})
        b->SetEnabled(b->Enabled() && !editando);
    tbAtualizar->SetEnabled(!editando);
    tbGravar->SetEnabled(editando);
    tbImprimir->SetEnabled(!editando && QueryFa->Active() && !QueryFa->IsEmpty());
    for (TDBEdit *e : {DBEditCliCod, DBEditCFCod, DBEditDepeCod}) {
        e->SetReadOnly(!editando);
        e->SetColor(editando ? clWindow : clBtnFace);
    }
    EditProCod->SetReadOnly(!editando);
    EditProCod->SetColor(editando ? clWindow : clBtnFace);
    for (QWidget *b : {static_cast<QWidget *>(bbCli), static_cast<QWidget *>(bbCF),
                       static_cast<QWidget *>(bbDepe), static_cast<QWidget *>(bbPro)})
        b->setEnabled(editando);
    // Items are saved with the sheet, so they can be entered only while the sheet is in edit.
    gbItens->SetEnabled(editando);
    // A finished sheet keeps its box disabled and its closing date enabled; while editing, the
    // box as ticked (its field is written when the sheet is posted).
    const bool finalizada =
        editando ? DBCheckFinalizado->Checked()
                 : QueryFa->Active() && !QueryFa->IsEmpty() &&
                       QueryFa->FieldByName(QStringLiteral("fafinalizado")).AsString() ==
                           QLatin1String("S");
    // The box and the closing date are opposites: one is enabled exactly when the other is not. If
    // an open sheet is ticked and then cancelled, the field still says "N", so the box opens again
    // and the date locks.
    DBCheckFinalizado->SetEnabled(!finalizada);
    DtFech->SetEnabled(finalizada);
}

void TFormFichaAtendimento::DBCheckFinalizadoClick(QObject *)
{
    // Outside edit the box only mirrors the stored field, so the closing date must stay as it was
    // loaded.
    if (!QueryFa->EmEdicao())
        return;
    if (DBCheckFinalizado->Checked()) {
        DtFech->SetEnabled(true);
        // The current moment is a suggestion. The user may choose another date, and
        // QueryFaBeforePost stores the one in the picker.
        DtFech->SetDateTime(DataHoraServidor());
        // Once ticked, the box cannot be cleared in the same edit; cancelling the sheet is the way
        // back.
        DBCheckFinalizado->SetEnabled(false);
    } else {
        DtFech->SetEnabled(false);
    }
}

void TFormFichaAtendimento::tbNovoClick(QObject *)
{
    PageControl1->SetActivePageIndex(0);
    Cadastro()->Novo();
    // If the controller did not start an insert, the sheet on display must stay untouched, so
    // nothing below may run.
    if (QueryFa->State() != dsInsert)
        return;
    const QDateTime agora = DataHoraServidor();
    for (TDateTimePicker *data : {DtLanc, DtEncaminhamento, DtFech})
        data->SetDateTime(agora);
    for (TEdit *e : {EditCliDes, EditCFDes, EditDepeDes})
        e->SetText(QString());
    EditTotal->SetText(FormatFloat(QStringLiteral("#0.00"), 0));
    // Empties the item list. Items added from here carry sheet code 0 until the save gives them
    // the real one.
    QueryFai->Close();
    QueryFai->Params()[0].SetValue(Variant(0));
    QueryFai->Open();
    AtualizaEstado();
    if (DBEditProtocolo->CanFocus())
        DBEditProtocolo->SetFocus();
}

void TFormFichaAtendimento::tbAtualizarClick(QObject *)
{
    // Reopening would throw away what is being typed, so the refresh is ignored during edit.
    if (QueryFa->EmEdicao())
        return;
    AbreFicha(QueryFa->IsEmpty() ? 0 : QueryFa->FieldByName(QStringLiteral("facod")).AsInteger());
}

void TFormFichaAtendimento::LimpaItem()
{
    EditProCod->SetText(QString());
    EditProDes->SetText(QString());
    EditDefeito->SetText(QString());
    MemoInf->Clear();
}

// Adds up the item values by walking the whole list, then stores the total in the sheet and shows
// it. The walk moves the cursor, so the current product is remembered first and found again
// afterwards.
void TFormFichaAtendimento::SomaItens()
{
    double total = 0;
    const int item = QueryFai->FieldByName(QStringLiteral("faiprocod")).AsInteger();
    for (QueryFai->First(); !QueryFai->Eof(); QueryFai->Next())
        total += QueryFai->FieldByName(QStringLiteral("faiprovl")).AsFloat();
    // An empty list, or a row that was just deleted as the last one, gives product 0, and there is
    // nothing to return to.
    if (item > 0)
        QueryFai->Locate(QStringLiteral("faiprocod"), Variant(item));
    // Rounding to cents removes the residue of binary sums: 0.1 + 0.2 gives 0.30000000000000004
    // and is stored as 0.3.
    if (QueryFa->EmEdicao())
        QueryFa->FieldByName(QStringLiteral("favl")).SetAsFloat(RoundTo(total, -2));
    EditTotal->SetText(FormatFloat(QStringLiteral("#0.00"), total));
}

// Turns the entry controls into an item row. It stops at the first empty field among product,
// value and defect; the additional information may stay empty.
void TFormFichaAtendimento::IncluiItem()
{
    if (!QueryFa->EmEdicao())
        return;
    // Returns void, which lets the checks below warn and leave the method in one statement.
    const auto recusa = [](const char *texto, QWidget *foco) {
        MostraMensagem(QString::fromUtf8(texto), MENS_ADVERTENCIA);
        if (foco->isEnabled() && foco->isVisible())
            foco->setFocus();
    };
    if (EditProCod->Text().trimmed().isEmpty())
        return recusa("Informe o produto", EditProCod);
    if (EditVl->Text().trimmed().isEmpty())
        return recusa("Informe o valor do produto", EditVl);
    if (EditDefeito->Text().trimmed().isEmpty())
        return recusa("Informe o defeito do produto", EditDefeito);
    const int produto = EditProCod->Text().trimmed().toInt();
    // A sheet holds one row for each product, in line with the key UsFai uses. Adding product 7 a
    // second time overwrites its value, defect and notes instead of creating another row.
    if (QueryFai->Locate(QStringLiteral("faiprocod"), Variant(produto)))
        QueryFai->Edit();
    else
        QueryFai->Append();
    // On a new sheet this is still 0. The save passes this field and the sheet's code to
    // AplicaAtualizacoesDetalhe, after the code was drawn.
    QueryFai->FieldByName(QStringLiteral("faifacod"))
        .SetValue(QueryFa->FieldByName(QStringLiteral("facod")).Value());
    QueryFai->FieldByName(QStringLiteral("faiprocod")).SetAsInteger(produto);
    // Copied only so that the grid can show the name at once; it is not written to fai.
    QueryFai->FieldByName(QStringLiteral("prodes")).SetAsString(EditProDes->Text());
    // The text may hold the thousands format that DBGridItensDblClick puts there, which a plain
    // conversion to number would refuse.
    QueryFai->FieldByName(QStringLiteral("faiprovl")).SetAsFloat(ExtraiValor(EditVl->Text()));
    QueryFai->FieldByName(QStringLiteral("faidefeito")).SetAsString(EditDefeito->Text());
    QueryFai->FieldByName(QStringLiteral("faiobs")).SetAsString(MemoInf->Text());
    // Reaches only the cache. The item is written when the sheet is saved and is lost if the sheet
    // is cancelled.
    QueryFai->Post();
    SomaItens();
    LimpaItem();
    if (EditProCod->CanFocus())
        EditProCod->SetFocus();
}

// Brings the clicked item to the entry controls and asks what to do with it. The answer selects
// between changing it, deleting it and just clearing the controls again.
void TFormFichaAtendimento::DBGridItensDblClick(QObject *)
{
    if (!QueryFa->EmEdicao() || QueryFai->IsEmpty())
        return;
    const auto texto = [this](const char *campo) {
        return QueryFai->FieldByName(QString::fromLatin1(campo)).AsString();
    };
    EditProCod->SetText(texto("faiprocod"));
    EditDefeito->SetText(texto("faidefeito"));
    MemoInf->SetText(texto("faiobs"));
    const QString resposta = PerguntaRegistroExistente();
    // Returns without LimpaItem, so the values stay ready to be changed. Enter in the additional
    // information then runs IncluiItem, which finds the same product and updates its row.
    if (resposta == QLatin1String("mrAlterar")) {
        EditProDes->SetText(texto("prodes"));
        EditVl->SetText(FormatFloat(QStringLiteral("#,##0.00"),
                                    QueryFai->FieldByName(QStringLiteral("faiprovl")).AsFloat()));
        if (EditDefeito->CanFocus()) {
            EditDefeito->SetFocus();
            EditDefeito->selectAll();
        }
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // The deletion is also cached, so the total is summed again at once but the table changes
        // only on save.
        QueryFai->Delete();
        SomaItens();
    }
    LimpaItem();
}

// Checks the sheet before it is posted and reports only the first problem, in the order of the
// table below. It returns false after showing the message and moving to the control concerned.
bool TFormFichaAtendimento::VerificaFicha()
{
    const auto campo = [this](const char *nome) -> TField & {
        return QueryFa->FieldByName(QString::fromLatin1(nome));
    };
    // Accepts text that reads as one number above zero, with a comma or a point: "12,5" becomes
    // 12.5 and passes. "0", an empty text and "1,2,3", which becomes 1.2.3, are refused.
    const auto positivo = [](const QString &texto) {
        bool ok = false;
        const double valor =
            QString(texto).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok && valor > 0;
    };
    struct Verificacao
    {
        bool ok;
        const char *texto;
        QWidget *foco;
    };
    // Read from the picker, because the field receives this date only later, in QueryFaBeforePost.
    const QDate encaminhamento = DtEncaminhamento->Date();
    const Verificacao verificacoes[] = {
        {positivo(campo("faprotocolo").AsString().trimmed()), "Informe o protocolo.",
         DBEditProtocolo},
        {campo("facliparcod").AsInteger() > 0, "Informe o cliente.", DBEditCliCod},
        {campo("facfparcod").AsInteger() > 0, "Informe o consumidor final.", DBEditCFCod},
        {campo("fanfnum").AsInteger() > 0, "Informe a nota.", DBEditNFNum},
        {positivo(campo("fanfserie").AsString().trimmed()), "Informe a serie da nota.",
         DBEditSerie},
        {campo("fadepecod").AsInteger() > 0, "Informe qual o departamento responsável.",
         DBEditDepeCod},
        {encaminhamento.isValid() && encaminhamento != DataNula().date(),
         "Informe data do encaminhamento.", DtEncaminhamento},
        {!campo("fareclamante").AsString().trimmed().isEmpty(), "Informe o reclamante.",
         DBEditReclamante},
        {!campo("facanal").AsString().trimmed().isEmpty(), "Informe o canal de atendimento.",
         DBEditCanal},
        {!QueryFai->IsEmpty(), "Informe o produto.", EditProCod},
    };
    for (const Verificacao &v : verificacoes) {
        if (v.ok)
            continue;
        MostraMensagem(QString::fromUtf8(v.texto), MENS_ADVERTENCIA);
        // The page is changed before the focus is tried, since a control on a hidden page is not
        // visible and would be skipped. EditProCod is the only control in the table that lives on
        // the items page.
        if (v.foco == EditProCod)
            PageControl1->SetActivePage(TabSheetItens);
        else
            PageControl1->SetActivePage(TabSheetCadastro);
        if (v.foco->isEnabled() && v.foco->isVisible())
            v.foco->setFocus();
        return false;
    }
    return true;
}

// Runs inside the Post and completes the fields the user does not type, such as user, company,
// dates and status. It also draws the code of a new sheet.
void TFormFichaAtendimento::QueryFaBeforePost(TDataSet &dataSet)
{
    const auto campo = [&dataSet](const char *nome) -> TField & {
        return dataSet.FieldByName(QString::fromLatin1(nome));
    };
    // A new sheet whose save failed goes back to edit but was never inserted, so its state alone
    // would make it look like an existing one. The cached update status still says inserted.
    const bool nova = dataSet.State() == dsInsert || dataSet.UpdateStatus() == usInserted;
    campo("fadtlanc").SetAsDateTime(QDateTime(DataHoraServidor().date(), QTime()));
    campo("facadusuparcod").SetAsInteger(Sessao.CodigoUsuario);
    campo("faempparcod").SetAsInteger(Sessao.CodigoEmpresa);
    campo("fadtencaminhamento").SetAsDateTime(QDateTime(DtEncaminhamento->Date(), QTime()));
    // A closed sheet stays closed.
    if (!nova && campo("fasta").OldValue().AsString() == Finalizada)
        campo("fafinalizado").SetAsString(QStringLiteral("S"));
    // A sheet that was already closed also passes here, because the step above has just restored
    // its "S". Closing date and status are therefore written together.
    if (campo("fafinalizado").AsString() == QLatin1String("S")) {
        campo("fadtfech").SetAsDateTime(QDateTime(DtFech->Date(), QTime()));
        campo("fasta").SetAsString(Finalizada);
    }
    MontaSQLGravacao(DsFa, QStringLiteral("fa"), Variant(QStringLiteral("facod")));
    // A retried save keeps the code it drew.
    if (nova && campo("facod").AsInteger() == 0)
        campo("facod").SetValue(RetornaValorSQL(QStringLiteral("select nextval ('seq_fa')")));
}

// Saves in two stages: the Post, which validates and fills the record in memory, and then the
// transaction that writes sheet and items. A failure in either one keeps what was typed.
void TFormFichaAtendimento::tbGravarClick(QObject *)
{
    if (!QueryFa->EmEdicao())
        return;
    // VerificaFicha reads mostly fields, not controls, so what was typed has to be in the record
    // before it runs.
    RegistraDigitado(QueryFa);
    if (!VerificaFicha())
        return;
    // EAbort is the silent exception, so it ends the save without a message. It is caught ahead of
    // the general Exception, which would show one.
    try {
        QueryFa->Post();
    } catch (const EAbort &) {
        return;
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    try {
        // The sheet and its items: all written or none.
        TEscopoTransacao transacao(this);
        // The sheet goes first, so that its row exists when the items that refer to it are
        // written.
        QueryFa->ApplyUpdates();
        if (QueryFai->UpdatesPending())
            AplicaAtualizacoesDetalhe(*QueryFai, QueryFai->FieldByName(QStringLiteral("faifacod")),
                                      QueryFa->FieldByName(QStringLiteral("facod")));
        transacao.Confirmar();
    } catch (const Exception &e) {
        // Nothing was written: the sheet goes back to edit with what was typed, its items too.
        VoltaEdicaoAposFalha(QueryFa);
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        AtualizaEstado();
        return;
    }
    // Clears the cache only after the transaction was confirmed. Done earlier, a failed save would
    // have nothing left to retry.
    QueryFa->CommitUpdates();
    // Reads the sheet and its items again, so the screen shows what was stored and leaves edit.
    AbreFicha(QueryFa->FieldByName(QStringLiteral("facod")).AsInteger());
}

void TFormFichaAtendimento::QueryFaAfterDelete(TDataSet &dataSet)
{
    // The sheet's row goes at once, in its own transaction; its items go with it.
    AplicaExclusaoCadastro(*DsFa, dataSet, [this] {
        MostraFicha();
        AtualizaEstado();
    });
}

void TFormFichaAtendimento::tbImprimirClick(QObject *)
{
    // The report receives only the sheet's code and none of the values on screen, so printing
    // waits until the edit is saved or cancelled.
    if (QueryFa->EmEdicao() || !QueryFa->Active() || QueryFa->IsEmpty())
        return;
    TRelatorioVisualizador relatorio(QStringLiteral("ov_ficha_atendimento"));
    relatorio.AdicionarParametroInteiro(QStringLiteral("P_FACOD"),
                                        QueryFa->FieldByName(QStringLiteral("facod")).AsInteger());
    relatorio.Gerar(frVisualizar);
}
