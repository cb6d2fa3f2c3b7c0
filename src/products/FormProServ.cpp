/*
 * Edits one row of proserv at a time and, on a second page, lists products of the current company.
 * The constructor builds datasets and controls, hands the common behaviour to the base form and
 * LigaEventosTabelaSimples, then wraps the installed handlers with its own steps. A post passes
 * through QProServBeforePost, which checks and stamps the row, and QProServAfterPost, which writes
 * it to the database and reruns the after-scroll. The notes travel outside the dataset: MemoObs
 * holds the text and observacao_ the last stored copy, and comparing the two decides whether an
 * update is sent.
 */
#include "products/FormProServ.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/Exportacao.h"
#include "core/system/UtilSistema.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTransactionScope.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "products/CamposCadastroProduto.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// QPointer goes back to null by itself when the form is destroyed, so a test on it tells whether
// the screen still exists.
QPointer<TFormProServ> FormProServ;

// The order matters here. Datasets and data sources come before the controls bound to them, and
// LigaEventosTabelaSimples runs before the event wrappers at the end, because those copy the
// handlers found at that moment and call them later without testing them.
TFormProServ::TFormProServ(QWidget *parent) : TFormTabelaSimples(parent)
{
    setObjectName(QStringLiteral("FormProServ"));
    SetCaption(QStringLiteral("Cadastro de Serviços"));
    resize(760, 460);

    QProServ = new TQuery(&dbvux(), this);
    QProServ->setObjectName(QStringLiteral("QProServ"));
    // Fetches by key, so moving to another service means reopening with a new :0. The notes column
    // proservobs is left out of this select on purpose of the flow below: CarregaObservacao and
    // GravaObservacao read and write it with their own statements. A column added here also needs
    // its AddField.
    QProServ->SQL().SetText(QStringLiteral(
        "select proservcod, proservcadusuparcod, proservcadhorario, proservaltusuparcod, "
        "proservalthorario, proservdes, proservun, proservncm, proservref, proservvl from "
        "proserv where proservcod = :0"));
    QProServ->AddField(QStringLiteral("proservcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QProServ->AddField(QStringLiteral("proservcadusuparcod"), ftInteger);
    QProServ->AddField(QStringLiteral("proservcadhorario"), ftDateTime);
    QProServ->AddField(QStringLiteral("proservaltusuparcod"), ftInteger);
    QProServ->AddField(QStringLiteral("proservalthorario"), ftDateTime);
    QProServ->AddField(QStringLiteral("proservdes"), ftString, 120)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QProServ->AddField(QStringLiteral("proservun"), ftString, 10)
        .SetDisplayLabel(QStringLiteral("Unidade"));
    QProServ->AddField(QStringLiteral("proservncm"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("NCM"));
    QProServ->AddField(QStringLiteral("proservref"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Referência"));
    // Required stops a null but lets zero through, and new rows start at zero, so the check for a
    // positive value sits in QProServBeforePost.
    QProServ->AddField(QStringLiteral("proservvl"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Valor"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"))
        .SetRequired(true);
    // With cached updates a Post changes just the local cache. The row reaches the database when
    // QProServAfterPost calls ApplyUpdates.
    QProServ->SetCachedUpdates(true);

    UsProServ = new TUpdateSQL(this);
    UsProServ->setObjectName(QStringLiteral("UsProServ"));
    // The OLD_ prefix binds the key as it was read, not a value changed since in the row.
    UsProServ->DeleteSQL().SetText(
        QStringLiteral("delete from proserv where proservcod = :OLD_proservcod"));
    QProServ->SetUpdateObject(UsProServ);

    DsProServ = new TDataSource(this);
    DsProServ->setObjectName(QStringLiteral("DsProServ"));
    // Typing in a bound control does not put the dataset in edit by itself; editing has to be
    // started explicitly.
    DsProServ->SetAutoEdit(false);
    DsProServ->SetDataSet(QProServ);

    TConfiguracao configuracao;
    configuracao.Titulo = QStringLiteral("SERVIÇOS [V20.03.13.01]");
    configuracao.DicaListagem = QStringLiteral("Listagem de Serviços");
    configuracao.ContextoAjuda = 44;
    configuracao.CampoChave = QStringLiteral("proservcod");
    configuracao.CampoDescricao = QStringLiteral("proservdes");
    configuracao.ObjetoExclusao = QStringLiteral("o Produto");
    configuracao.ExclusaoMostraFalha = false;
    // The service column of the note items is serviproservcod.
    configuracao.VerificacoesExclusao = {
        {QStringLiteral("select serviproservcod from servi where serviproservcod = :0 limit 1"),
         QStringLiteral(
             "Exclusão Rejeitada. Serviço está sendo utilizado Nota Fiscal de Serviço!")}};
    configuracao.SQLBusca = QStringLiteral("select proservcod,proservdes as descricao from "
                                           "proserv where proservdes like :0 order by proservdes");
    configuracao.CampoFocoBusca = QStringLiteral("proservdes");
    configuracao.TituloListagem = QStringLiteral("Serviços");
    configuracao.SQLListagem =
        QStringLiteral("select proservcod as Código,cast(proservdes as varchar(50)) as "
                       "Descrição from proserv  order by Descrição");
    Configura(QProServ, DsProServ, configuracao);

    // Page "Cadastro".
    TabCadastro = CriaPagina(QStringLiteral("Cadastro"));
    TabCadastro->SetName(QStringLiteral("TabCadastro"));
    auto *grade = new QGridLayout(TabCadastro);
    // Shortens the creation of edits bound to DsProServ on this page. TabCadastro must already
    // exist when it is called. The last argument is the text length, and the numeric proservvl
    // passes 0.
    auto edit = [this](const char *nome, const char *campo, int tamanho) {
        return CriaDBEditCampo(TabCadastro, DsProServ, QString::fromLatin1(nome),
                               QString::fromLatin1(campo), tamanho);
    };
    CriaRotuloGrade(grade, 0, QStringLiteral("LabelDes"), QStringLiteral("Descrição"));
    DBEditDes = edit("DBEditDes", "proservdes", 120);
    grade->addWidget(DBEditDes, 0, 1);
    CriaRotuloGrade(grade, 1, QStringLiteral("LabelUn"), QStringLiteral("Unidade"));
    DBEditUn = edit("DBEditUn", "proservun", 10);
    DBEditUn->setMaximumWidth(90);
    grade->addWidget(DBEditUn, 1, 1, Qt::AlignLeft);
    CriaRotuloGrade(grade, 2, QStringLiteral("LabelNcm"), QStringLiteral("NCM"));
    DBEditNcm = edit("DBEditNcm", "proservncm", 40);
    bbNcm = CriaBotaoLista(TabCadastro, QStringLiteral("bbNcm"), QStringLiteral("Listagem de NCM"));
    EditNcmDes = CriaEditDescricao(TabCadastro, QStringLiteral("EditNcmDes"));
    PoeLinhaCodigo(grade, 2, DBEditNcm, bbNcm, nullptr, EditNcmDes);
    CriaRotuloGrade(grade, 3, QStringLiteral("LabelRef"), QStringLiteral("Referência"));
    DBEditRef = edit("DBEditRef", "proservref", 60);
    grade->addWidget(DBEditRef, 3, 1);
    CriaRotuloGrade(grade, 4, QStringLiteral("LabelVl"), QStringLiteral("Valor"));
    DBEditVl = edit("DBEditVl", "proservvl", 0);
    DBEditVl->setMaximumWidth(120);
    grade->addWidget(DBEditVl, 4, 1, Qt::AlignLeft);

    auto *cadastro = new TGroupBox(QStringLiteral("Dados de cadastro"), TabCadastro);
    cadastro->SetName(QStringLiteral("GroupBoxCadastro"));
    auto *linhaCadastro = new QHBoxLayout(cadastro);
    DBEditCadHorario = CriaDBEditCampo(cadastro, DsProServ, QStringLiteral("DBEditCadHorario"),
                                       QStringLiteral("proservcadhorario"));
    EditCadUsu = CriaEditDescricao(cadastro, QStringLiteral("EditCadUsu"));
    linhaCadastro->addWidget(DBEditCadHorario);
    linhaCadastro->addWidget(EditCadUsu, 1);
    auto *alteracao = new TGroupBox(QStringLiteral("Dados de alteração"), TabCadastro);
    alteracao->SetName(QStringLiteral("GroupBoxAlteracao"));
    auto *linhaAlteracao = new QHBoxLayout(alteracao);
    DBEditAltHorario = CriaDBEditCampo(alteracao, DsProServ, QStringLiteral("DBEditAltHorario"),
                                       QStringLiteral("proservalthorario"));
    EditAltUsu = CriaEditDescricao(alteracao, QStringLiteral("EditAltUsu"));
    linhaAlteracao->addWidget(DBEditAltHorario);
    linhaAlteracao->addWidget(EditAltUsu, 1);
    // Both times are filled in by QProServBeforePost, so the user can neither type in them nor
    // reach them with Tab.
    for (TDBEdit *somenteLeitura : {DBEditCadHorario, DBEditAltHorario}) {
        somenteLeitura->SetReadOnly(true);
        somenteLeitura->SetTabStop(false);
    }
    grade->addWidget(cadastro, 5, 0, 1, 2);
    grade->addWidget(alteracao, 6, 0, 1, 2);
    CriaRotuloGrade(grade, 7, QStringLiteral("LabelObs"), QStringLiteral("Observação"));
    // A plain memo, not bound to DsProServ: typing in it does not mark the row as modified. Its
    // text is saved as part of a post of the row.
    MemoObs = new TMemo(TabCadastro);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    grade->addWidget(MemoObs, 7, 1);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(7, 1);
    // Upper case in the description also serves the duplicate check in QProServBeforePost, whose
    // SQL compares the text without folding case.
    for (TDBEdit *maiusculas : {DBEditDes, DBEditUn, DBEditRef})
        maiusculas->SetCharCase(ecUpperCase);
    TCompCtrl::Cria(DBEditNcm)->AceitarDecimal();
    TCompCtrl::Cria(DBEditVl)->AceitarDecimal();
    // The first query finds the description for a typed NCM number; the second fills the listing,
    // searched by description with like.
    TCriadorLookup::Create(
        DBEditNcm, {EditNcmDes}, bbNcm,
        ConsultasLookup(QStringLiteral("select ncmdes from ncm where ncmnum =:0 "),
                        QStringLiteral("select ncmnum,ncmdes as Descrição from ncm where "
                                       "cast(ncmdes as varchar(254)) like :0 order by ncmdes")))
        ->SetFiltrarNumeros(false);

    // Page "Relação": the company's products with their classification.
    QRelServ = new TQuery(&dbvux(), this);
    QRelServ->setObjectName(QStringLiteral("QRelServ"));
    // The inner joins drop products that lack a brand, packaging, stock row or department; the
    // left joins keep those without section, category, subcategory or supplier. Each packaging
    // yields a row, while distinct folds the repeats caused by fpe, which has no column in the
    // result. A product with 2 differently described packagings and 3 suppliers joins to 6 rows
    // and is listed as 2. AliqEst and st are constants, the same on every row.
    QRelServ->SQL().SetText(QStringLiteral(
        "select distinct procod,prodes as Descricao,uvedes,uveun,proembmaster, "
        "       0.00 as AliqEst, "
        "       cast('N' as char(1)) as st, "
        "       deppcod, deppdes, secpcod, secpdes, catcod, catdes, scatcod, scatdes, "
        "       proref, proncm "
        "from pro "
        "join marcas on promarcascod = marcascod "
        "join uve on uveprocod = procod "
        "join est on estprocod = procod "
        "join depp on deppcod = prodeppcod "
        "left join scat on scatcod = proscatcod "
        "left join cat on catcod = procatcod "
        "left join secp on secpcod = prosecpcod "
        "left join fpe on fpeprocod = procod and fpeempparcod = estempparcod "
        "where estempparcod = :0 and estcecod is not null "
        "order by Descricao"));
    struct Coluna
    {
        const char *campo;
        TFieldType tipo;
        const char *rotulo;
    };
    // Must follow the columns of the select above. The "." labels belong to descriptions shown
    // right after their code column.
    const Coluna colunas[] = {
        {"procod", ftInteger, "Código"},
        {"descricao", ftString, "Descrição"},
        {"uvedes", ftString, "Embalagem"},
        {"uveun", ftString, "UN"},
        {"proembmaster", ftInteger, "Emb. Master"},
        {"aliqest", ftFloat, "Aliq. ICMS"},
        {"st", ftString, "Sub Trib."},
        {"deppcod", ftInteger, "Departamento"},
        {"deppdes", ftString, "."},
        {"secpcod", ftInteger, "Seção"},
        {"secpdes", ftString, "."},
        {"catcod", ftInteger, "Categoria"},
        {"catdes", ftString, "."},
        {"scatcod", ftInteger, "Sub-Cat."},
        {"scatdes", ftString, "."},
        {"proref", ftString, "Ref."},
        {"proncm", ftString, "NCM"},
    };
    // Strings get a size of 254 and numbers 0. The labels contain accented letters and need
    // fromUtf8, while the field names are plain ASCII.
    for (const Coluna &coluna : colunas)
        QRelServ
            ->AddField(QString::fromLatin1(coluna.campo), coluna.tipo,
                       coluna.tipo == ftString ? 254 : 0)
            .SetDisplayLabel(QString::fromUtf8(coluna.rotulo));
    DsRelServ = new TDataSource(this);
    DsRelServ->setObjectName(QStringLiteral("DsRelServ"));
    DsRelServ->SetDataSet(QRelServ);

    TabRelacao = CriaPagina(QStringLiteral("Relação"));
    TabRelacao->SetName(QStringLiteral("TabRelacao"));
    auto *relacao = new QVBoxLayout(TabRelacao);
    auto *botoes = new QHBoxLayout;
    bbSelecionar = new TBitBtn(QStringLiteral("&Selecionar"), TabRelacao);
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbImprimir = new TBitBtn(QStringLiteral("Imprimir"), TabRelacao);
    bbImprimir->SetName(QStringLiteral("bbImprimir"));
    bbExportar = new TBitBtn(QStringLiteral("&Exportar"), TabRelacao);
    bbExportar->SetName(QStringLiteral("bbExportar"));
    botoes->addWidget(bbSelecionar);
    botoes->addWidget(bbImprimir);
    botoes->addWidget(bbExportar);
    botoes->addStretch(1);
    relacao->addLayout(botoes);
    DBGridRel = new TDBGrid(TabRelacao);
    DBGridRel->SetName(QStringLiteral("DBGridRel"));
    DBGridRel->SetDataSource(DsRelServ);
    DBGridRel->SetReadOnly(true);
    relacao->addWidget(DBGridRel, 1);
    PanelTotal = new TPanel(TabRelacao);
    PanelTotal->SetName(QStringLiteral("PanelTotal"));
    relacao->addWidget(PanelTotal);
    bbSelecionar->OnClick = {this, &TFormProServ::bbSelecionarClick};
    bbImprimir->OnClick = {this, &TFormProServ::bbImprimirClick};
    bbExportar->OnClick = {this, &TFormProServ::bbExportarClick};

    TTabelaSimples tabela;
    tabela.Tabela = QStringLiteral("proserv");
    tabela.Chave = QStringLiteral("proservcod");
    tabela.Sequencia = QStringLiteral("proserv_proservcod_seq");
    tabela.PrimeiroCampo = QStringLiteral("proservdes");
    // From here on QProServ and DsProServ carry the common handlers. The wrappers below must stay
    // after this call, or the copies they take would not include them.
    LigaEventosTabelaSimples(this, QProServ, DsProServ, tabela,
                             [this]() -> TFormTabelaSimples * { return this; });

    const TDataSetNotifyEvent novo = QProServ->OnNewRecord;
    // Sets the starting value and brings the Cadastro page forward before the common handler runs.
    // The 0 has to be replaced by the user, since a post refuses it.
    QProServ->OnNewRecord = {this, [this, novo](TDataSet &d) {
                                 d.FieldByName(QStringLiteral("proservvl")).SetAsFloat(0);
                                 paginas_->SetActivePage(TabCadastro);
                                 novo(d);
                             }};
    const TDataSetNotifyEvent antesGravar = QProServ->BeforePost;
    // The checks of this screen come first: when they abort, the common handler is not reached.
    QProServ->BeforePost = {this, [this, antesGravar](TDataSet &d) {
                                QProServBeforePost(d);
                                antesGravar(d);
                            }};
    // Unlike its neighbours, this one replaces the handler instead of chaining it, so the writing
    // of the row is decided entirely by QProServAfterPost.
    QProServ->AfterPost = {this, [this](TDataSet &d) { QProServAfterPost(d); }};
    const TDataSetNotifyEvent rolagem = QProServ->AfterScroll;
    // Runs on each move to a row, and QProServAfterPost also calls it by hand after saving.
    QProServ->AfterScroll = {
        this, [this, rolagem](TDataSet &d) {
            rolagem(d);
            // The three subselects fill the three edits by position: creating user, changing user,
            // NCM description. Reordering one list means reordering the other. The values come
            // from the stored row, not from what is being typed.
            CarregaControlesSQL(
                QStringLiteral("Select  (select pardes from par where parcod = "
                               "proservcadusuparcod ),         (select pardes from par where "
                               "parcod = proservaltusuparcod ),         (select ncmdes from ncm "
                               "where ncmnum = proservncm ) from proserv where proservcod = :0 "),
                d.FieldByName(QStringLiteral("proservcod")).Value(),
                {EditCadUsu, EditAltUsu, EditNcmDes});
            CarregaObservacao();
        }};
    const TNotifyEvent estado = DsProServ->OnStateChange;
    // The list button is not bound to the dataset, so it has to follow the state by hand and work
    // just while the row is being edited or inserted.
    DsProServ->OnStateChange = {this, [this, estado](QObject *s) {
                                    estado(s);
                                    bbNcm->SetEnabled(QProServ->State() == dsEdit ||
                                                      QProServ->State() == dsInsert);
                                }};
    // No state change has reached the wrapper yet, so the initial state is set here.
    bbNcm->SetEnabled(false);
}

// Nothing is released by hand: the datasets and controls were created with the form or one of its
// pages as owner.
TFormProServ::~TFormProServ() = default;

// Loads the notes of the current row straight from the table. A closed or empty dataset gives code
// 0, as does a new row without a code, and the memo is then cleared so that notes of the previous
// service do not remain on screen.
void TFormProServ::CarregaObservacao()
{
    const int codigo = QProServ->Active() && !QProServ->IsEmpty()
                           ? QProServ->FieldByName(QStringLiteral("proservcod")).AsInteger()
                           : 0;
    if (codigo <= 0)
        MemoObs->Clear();
    else
        MemoObs->SetText(VarToStr(
            RetornaValorSQL(QStringLiteral("select proservobs from proserv where proservcod = :0 "),
                            Variant(codigo))));
    // Read back from the memo rather than from the query result, so that any adjustment the
    // control makes to the text does not later count as a change by the user.
    observacao_ = MemoObs->Text();
}

// Sends the notes if they differ from observacao_. It is an update by key, so the row must already
// be in the table: for a new service ApplyUpdates has to run first, otherwise no row would match.
// It leaves observacao_ alone, because the transaction may still fail after it.
void TFormProServ::GravaObservacao()
{
    if (MemoObs->Text() == observacao_)
        return;
    ExecutaSQL(QStringLiteral("update proserv set proservobs = :0 where proservcod = :1 "),
               VarArrayOf({Variant(MemoObs->Text()),
                           QProServ->FieldByName(QStringLiteral("proservcod")).Value()}));
}

// Refuses the post by calling Abort after showing the reason, or stamps the row with user and
// server time. A refused row stays in edit for correction.
void TFormProServ::QProServBeforePost(TDataSet &dataSet)
{
    TField &valor = dataSet.FieldByName(QStringLiteral("proservvl"));
    // Null, zero and negative values are refused; 0.01 is the smallest amount with two decimals
    // that passes.
    if (valor.IsNull() || valor.AsFloat() <= 0) {
        MostraMensagem(QStringLiteral("O valor do serviço deve ser maior que zero."),
                       MENS_ADVERTENCIA);
        if (DBEditVl->CanFocus())
            DBEditVl->SetFocus();
        Abort();
    }
    // A row already posted to the cache but not yet written reports dsEdit when it is edited
    // again, while its update status is still usInserted. Testing both keeps such a row stamped as
    // a creation and not as a change.
    const bool inserindo = dataSet.State() == dsInsert || dataSet.UpdateStatus() == usInserted;
    const char *usuario = inserindo ? "proservcadusuparcod" : "proservaltusuparcod";
    const char *horario = inserindo ? "proservcadhorario" : "proservalthorario";
    dataSet.FieldByName(QString::fromLatin1(usuario)).SetAsInteger(Sessao.CodigoUsuario);
    dataSet.FieldByName(QString::fromLatin1(horario)).SetAsDateTime(DataHoraServidor());
    const QString descricao =
        dataSet.FieldByName(QStringLiteral("proservdes")).AsString().trimmed();
    // Trims both sides, so " FRETE " clashes with a stored "FRETE". The second parameter excludes
    // the row itself, which lets a service be saved again under its own description. The trimmed
    // text is used for the comparison and the message; the field keeps what was typed.
    if (ExisteRegistroSQL(
            QStringLiteral("select proservcod from proserv where trim(proservdes) = "
                           ":0 and proservcod <> :1"),
            VarArrayOf({Variant(descricao),
                        Variant(dataSet.FieldByName(QStringLiteral("proservcod")).AsInteger())}))) {
        MostraMensagem(QStringLiteral("A Descrição: '") + descricao +
                           QStringLiteral("' já está sendo utilizada."),
                       MENS_ADVERTENCIA);
        Abort();
    }
}

void TFormProServ::QProServAfterPost(TDataSet &dataSet)
{
    // The row and its notes in one transaction. On failure both are undone and the change
    // stays pending (the row goes back to edit with what was typed), so what the screen shows
    // is never a value that was not stored.
    {
        // The block ends the scope before the cache is touched. An exception inside it skips the
        // lines after the block, so the pending update and the old observacao_ survive and a new
        // attempt sends both the row and the notes again.
        TTransactionScope transacao(dbvux(), TTransactionScope::tmNew);
        if (dataSet.UpdatesPending())
            dataSet.ApplyUpdates();
        // After ApplyUpdates, because the update needs the row of a new service to exist.
        GravaObservacao();
        transacao.Commit();
    }
    // Drops the pending change from the cache, which is right only once the database has committed
    // it.
    dataSet.CommitUpdates();
    observacao_ = MemoObs->Text();
    // A post does not move the cursor, so the handler is called directly to refresh the user
    // names, the NCM description and the notes. It reads from the tables and therefore has to come
    // after the commit.
    if (dataSet.AfterScroll)
        dataSet.AfterScroll(dataSet);
}

// Closes and reopens the query on every click, so the list follows the current company and recent
// changes. Printing and exporting work on the result left open here.
void TFormProServ::bbSelecionarClick(QObject *)
{
    QRelServ->Close();
    QRelServ->Params()[0].SetValue(Variant(Sessao.CodigoEmpresa));
    QRelServ->Open();
    // Counts rows of the result, that is, product and packaging combinations rather than distinct
    // products.
    PanelTotal->SetCaption(QStringLiteral("Qtde Total: ") +
                           QString::number(QRelServ->RecordCount()));
    paginas_->SetActivePage(TabRelacao);
}

// Needs a list already loaded by bbSelecionarClick; with the query closed or empty it informs the
// user and stops.
void TFormProServ::bbImprimirClick(QObject *)
{
    if (!QRelServ->Active() || QRelServ->IsEmpty()) {
        MostraMensagem(QStringLiteral("Nestas condições não há o que ser impresso."),
                       MENS_INFORMACAO);
        return;
    }
    TDMImpressao impressao;
    // Names and values are two parallel lists: "Total" receives the row count, the same figure
    // shown in PanelTotal.
    impressao.ExecutarProjetoRave(QStringLiteral("RelPro.RAV"), {QStringLiteral("Total")},
                                  {QString::number(QRelServ->RecordCount())});
}

// Exports the result held by QRelServ to the desktop folder. The server time in the name keeps
// exports made in different seconds apart, and it is written without colons, which Windows file
// names do not accept: 14:07:09 becomes 140709.
void TFormProServ::bbExportarClick(QObject *)
{
    ExportaParaArquivo(*QRelServ,
                       PastaDesktop() + QStringLiteral("/Listagem de Serviços ") +
                           DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy HHmmss")));
}
