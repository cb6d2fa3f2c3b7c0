/*
 * Maintains employees as one record kept in two rows: a party in QueryPar and an employee row in
 * QueryFun, tied by the party code. The constructor creates the queries and fields, then the pages
 * whose controls bind to them, then the lookups and button handlers. After that the Papel* methods
 * fill, stamp and reload the employee row as it is inserted, posted, scrolled or cancelled, while
 * MontaSQLLookup supplies SQL to the code lookups. The last page works apart from the record: its
 * filter feeds both an on-screen grid, through QueryFunRel, and a printed report.
 */
#include "salesforce/FormFun.h"

#include "core/controls/BaloesHint.h"
#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/RelatorioJasper.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "registrations/TelaPapelParceiro.h"
#include "salesforce/ListaFuncionarios.h"
#include "shell/FormUsr.h"
#include "shell/ModeloPrivAcaoUsuario.h"
#include "shell/RegistroTelas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form it points to is destroyed, so code that keeps
// using this global must test it rather than assume the form still exists.
QPointer<TFormFun> FormFun;

namespace {

constexpr int AjudaFuncionarios = 30;

// The values are page positions, so they must follow the order in which MontaTela creates the
// pages. CriaCampos also passes them along with the fields it declares; inserting a page in the
// middle means renumbering here.
enum PaginaFun { pgBasicos = 0, pgGerenciais = 1, pgFolha = 2, pgRelacao = 3 };

const QString FormatoValor = QStringLiteral("#,##0.00");

// The payroll values: field, label (the simple ones on "Dados Gerenciais", the full ones on
// "Folha de Pagamento").
struct CampoValor
{
    // Field names are plain ASCII and are read with fromLatin1, while labels carry accents and are
    // read with fromUtf8. Reading a label as Latin-1 would show two wrong characters for each
    // accented letter.
    const char *Campo;
    const char *Rotulo;
};
const CampoValor ValoresSimples[] = {
    {"funfolhasalario", "Salário Base"},
    {"funfolhaadicional", "Adicional Fixo"},
    {"funfolhaajudacusto", "Adicional Variável"},
    {"funfolhadesconto", "Desconto"},
};
// "funfolhaajudacusto" is in this list and in ValoresSimples, under different labels. Both edits
// work on the same field of QueryFun, so a value typed on one page is the value shown on the
// other; CriaCampos and the control names allow for the repetition.
const CampoValor ValoresFolha[] = {
    {"funfolhavlsalario", "R$ Salário Base"},
    {"funfolhavlsalariofam", "R$ Salário família"},
    {"funfolhavlgratificacao", "R$ Gratificação"},
    {"funfolhavlquinquenio", "R$ Quinquênio"},
    {"funfolhapercinsalubridade", "% Insalubridade"},
    {"funfolhavlcomissao", "R$ Comissão"},
    {"funfolhavldescansosemanal", "R$ Descanso Semanal"},
    {"funfolhapercfgts", "% FGTS"},
    {"funfolhaajudacusto", "Ajuda de Custo"},
    {"funvlvalealimentacao", "Vale Alimentação"},
    {"funvlvalerefeicao", "Vale Refeição"},
    {"funvlvaletransporte", "Vale Transporte"},
    {"funvlvaleoutros", "Vale Outros"},
    {"funvladiantamento", "Vale Adiantamento"},
    {"funfolhapercinss", "% INSS"},
    {"funfolhapercvaletransp", "% Vale Transporte"},
    {"funfolhapercvaleref", "% Vale Refeição"},
    {"funfolhapercvalealim", "% Vale Alimentação"},
    {"funfolhavlmensalidsind", "R$ Mensalide Sindical"},
    {"funfolhapercirrf", "% IRRF"},
    {"funfolhavldescirrf", "R$ Desc IRRF"},
    {"funfolhavldependirrf", "R$ Depend IRRF"},
    {"funfolhaivlpensaoalimenticia", "R$ Pensão alimentícia"},
};

// The checks before an employee's row is deleted, in order (:0 his party code).
const struct
{
    // Only the existence of a row counts, so the selected column carries no meaning, and "limit 1"
    // ends the search at the first match. One party code stands for every :0 of a statement, as in
    // the purchase order check, which compares it with two user columns.
    const char *Sql;
    const char *Mensagem;
} VerificacoesExclusao[] = {
    {"select gcefunparcod from gce where gcefunparcod= :0 limit 1",
     "Exclusão Rejeitada. Funcionário está sendo utilizado em Gerentes de Categorias!"},
    {"select pccod from pc where pccadusuparcod = :0 or pcaltusuparcod = :0 limit 1",
     "Exclusão Rejeitada. Funcionário está sendo utilizado em Pedidos de Compra!"},
    {"select nfnum from nf where nfcadusuparcod = :0 or nfaltusuparcod  = :0 limit 1",
     "Exclusão Rejeitada. Funcionário está sendo utilizado em Notas Fiscais!"},
    {"select cprcod from cpr where cprfunparcod= :0 limit 1",
     "Exclusão Rejeitada. Funcionário está sendo utilizado em Contas a Pagar e a Receber!"},
};

// The logged user's party code as a value to store (NULL for a session without one).
Variant UsuarioLogado()
{
    return Sessao.CodigoUsuario > 0 ? Variant(Sessao.CodigoUsuario) : Variant::Null();
}

// A code edit, its list button and its description on one row of `g`.
void LinhaLookup(QWidget *pai, QGridLayout *g, int linha, int coluna, const QString &rotulo,
                 TDBEdit *codigo, TSpeedButton *lista, TEdit *descricao)
{
    // The label takes the given column and the three controls share the next one, so a lookup
    // placed at column 0 fills columns 0 and 1 and the caller has to stretch column 1.
    g->addWidget(new TLabel(rotulo, pai), linha, coluna);
    g->addLayout(LinhaControles({codigo, lista, descricao}), linha, coluna + 1);
}

// The lookup of a party role's row (a company, an employee) by the party's code or name.
QString SQLLookupPapel(int tipo, const QString &tabela, const QString &chave)
{
    // The key is a column name joined into the text, not a parameter. With "emp" and "empparcod",
    // type 1 gives "select pardes as Descrição from emp join par on parcod = empparcod where
    // parcod =:0", which finds a party only if it also has a row in emp. Any other type gives the
    // list by name, with :0 as the pattern.
    const QString juncao = QStringLiteral(" join par on parcod = ") + chave;
    return tipo == 1 ? QStringLiteral("select pardes as Descrição from ") + tabela + juncao +
                           QStringLiteral(" where parcod =:0 ")
                     : QStringLiteral("select parcod as Código, pardes as Descrição from ") +
                           tabela + juncao +
                           QStringLiteral(" where cast(pardes as varchar(254)) like :0 order by "
                                          "pardes ");
}

} // namespace

TFormFun::TFormFun(QWidget *parent) : TFormPapelParceiro(parent)
{
    setObjectName(QStringLiteral("FormFun"));
    SetCaption(QStringLiteral("Manutenção de Funcionários"));
    SetKeyPreview(true);
    resize(940, 640);

    // The queries and data sources must exist before DefinePapel receives QueryFun and DsFun, and
    // before MontaTela creates controls bound to DsPar and DsFun.
    CriaCampos();
    DefinePapel(QueryFun, DsFun, QStringLiteral("funparcod"));

    TConfiguracaoCadastro c =
        ConfiguracaoPapel(QStringLiteral("FUNCIONÁRIO [v23.08.10.1]"), AjudaFuncionarios);
    c.DicaListagem = QStringLiteral("Listagem de Funcionários");
    c.TituloListagem = QStringLiteral("Funcionários");
    // The name lives in par, so the listing joins each employee to his party. Party 100 is left
    // out here and in the search of tbBuscarClick; a change to this exclusion has to be made in
    // both places.
    c.SQLListagem = QStringLiteral("select funparcod,pardes as Descrição from fun,par where "
                                   "funparcod=parcod  and parcod <>'100' order by pardes");
    new TControladorCadastro(this, c);
    tbControleAcesso =
        AdicionaBotao(ToolBar1, QStringLiteral("tbControleAcesso"), QStringLiteral("Criar Usuário"),
                      QStringLiteral("Criar Usuário"), -1);

    MontaTela();
    // The section's list button runs also when its code is left (the lookup keeps it).
    bbSecE->OnClick = {this, &TFormFun::bbSecEClick};
    // Each entry ties a code edit to its descriptions and list button, so it can only run once
    // MontaTela has set these pointers. The city has two descriptions because its lookup selects
    // two columns, name and then state; the order of the edits has to match the order of the
    // columns.
    LigaPapel({{DBEditParMunCod, {EditMunDes, EditMunUF}, bbMun},
               {DBEditBanCod, {EditBanDes}, bbBan},
               {DBEditDepECod, {EditDepEDes}, bbDepE},
               {DBEditSecECod, {EditSecEDes}, bbSecE},
               {DBEditCxCod, {EditCxDes}, bbCx},
               {DBEditEmpCod, {EditEmpDes}, bbEmp},
               {DBEditFuncCod, {EditFuncDes}, bbFunc},
               {DBEditCCCod, {EditCCDes}, bbCC}},
              TabSheetDadosBasicos);
    // The section belongs to the department: a new department clears it.
    DBEditDepECod->findChild<TCriadorLookup *>()->DefinirDependentes({DBEditSecECod});
    // The filter lookups use the same SQL source as the record's own lookups. MontaSQLLookup tells
    // them apart by the edit that asks, which is why it tests both DBEditDepECod and
    // EditDepFiltro.
    const TSQLLookupEvent sql = [this](QObject *s, int tipo, QString &texto) {
        MontaSQLLookup(s, tipo, texto);
    };
    // These two edits are plain filters with no field behind them, so they are not part of the
    // list given to LigaPapel. Their lookups are created here and their list buttons are enabled
    // by hand.
    for (auto [codigo, descricao, lista] :
         {std::tuple{EditDepFiltro, EditDepFiltroDes, bbDepFiltro},
          std::tuple{EditFunFiltro, EditFunFiltroDes, bbFunFiltro}}) {
        TCriadorLookup::Create(codigo, {descricao}, lista, sql);
        lista->SetEnabled(true);
    }

    // The trade name is always the name.
    QueryPar->BeforePost = {this, [this](TDataSet &d) {
                                d.FieldByName(QStringLiteral("parfan"))
                                    .SetValue(d.FieldByName(QStringLiteral("pardes")).Value());
                                // This handler is the one set on QueryPar, so the usual work
                                // before a post has to be called from it. It runs after the copy
                                // and so already finds the trade name equal to the name.
                                QueryParBeforePost(d);
                            }};
    tbBuscar->OnClick = {this, &TFormFun::tbBuscarClick};
    tbControleAcesso->OnClick = {this, &TFormFun::tbControleAcessoClick};
    btSelecionar->OnClick = {this, &TFormFun::btSelecionarClick};
    btImprimir->OnClick = {this, &TFormFun::btImprimirClick};
    // The e-mail and web edits are local variables of MontaDadosBasicos, so they are found again
    // by object name. Renaming them there without changing these strings would make findChild
    // return null.
    LigaLinksParceiro(this, findChild<TDBEdit *>(QStringLiteral("DBEditParEmail")),
                      findChild<TDBEdit *>(QStringLiteral("DBEditParWWW")));
    CriaBaloesHint(this);

    // The form starts with the party query opened on code 0 instead of on a chosen employee. The
    // parameter has to be set before Open, and PapelMudouEstado then puts the buttons in line with
    // this starting state.
    QueryPar->Params()[0].SetAsInteger(0);
    QueryPar->Open();
    PapelMudouEstado();
}

TFormFun::~TFormFun() = default;

// Declares the fields of both halves of the record and the separate query of the employee list.
// The party half comes from the helpers shared with other party screens; the employee half is
// spelled out here, each group with the page on which its values are edited.
void TFormFun::CriaCampos()
{
    NovaQueryParceiro(pgBasicos);
    CamposPessoaParceiro(QStringLiteral("C.P.F."));
    ConcluiQueryParceiro();

    QueryFun = NovaQueryCadastro(this, QStringLiteral("QueryFun"),
                                 QStringLiteral("select * from fun where funparcod = :0 "));
    NovosCampos(QueryFun, pgGerenciais,
                {{"funparcod", ftInteger, 0, "Código", true},
                 {"funempparcod", ftInteger, 0, "Empresa", true},
                 {"funfunccod", ftInteger, 0, "Função", true},
                 {"funsecedepecod", ftInteger, 0, "Departamento", true},
                 {"funsececod", ftInteger, 0, "Seção", true},
                 {"funcxcod", ftInteger, 0, "Caixa", true},
                 {"funcentrocustocod", ftInteger, 0, "Centro de Custo", true},
                 {"fundcad", ftDateTime, 0, "Data de Cadastro"},
                 {"funusucad", ftInteger, 0, "Usuário de Cadastro"},
                 {"fundalt", ftDateTime, 0, "Data de Alteração"},
                 {"funusualt", ftInteger, 0, "Usuário de Alteração"},
                 {"funadmissao", ftDate, 0, "Dt. Admissão"},
                 {"fundemissao", ftDate, 0, "Dt. Demissão"},
                 {"fundentdoc", ftDate, 0, "Dt. Entrega Doc."},
                 {"fundtnasc", ftDate, 0, "Dt. Nascimento"},
                 {"funmatricula", ftString, 20, "Matrícula"},
                 {"funpis", ftString, 20, "PIS"},
                 {"functps", ftString, 20, "CTPS"},
                 {"funsindicato", ftString, 80, "Sindicato"}});
    // The bank details and the parents' names are columns of fun, yet they are edited on the first
    // page among the party's data, hence pgBasicos here instead of pgGerenciais.
    NovosCampos(QueryFun, pgBasicos,
                {{"funbancod", ftInteger, 0, "Banco"},
                 {"funag", ftString, 10, "Agência"},
                 {"funagdv", ftString, 10, "DV"},
                 {"funcc", ftString, 10, "Conta Corrente"},
                 {"funccdv", ftString, 10, "DV"},
                 {"funfili", ftString, 254, "Filiação"}});
    NovosCampos(QueryFun, pgGerenciais, {{"funcodoperadorpdv", ftInteger, 0, ""}});
    for (const CampoValor &v : ValoresSimples)
        NovoCampo(QueryFun, v.Campo, ftFloat, 0, QString::fromUtf8(v.Rotulo), pgGerenciais)
            .SetDisplayFormat(FormatoValor);
    // FindField returns null for a field not yet created, so a name already declared by the
    // previous loop is skipped. This happens for "funfolhaajudacusto", which therefore keeps the
    // label "Adicional Variável" and the page pgGerenciais; creating it again would put two fields
    // of one name in the query.
    for (const CampoValor &v : ValoresFolha)
        if (!QueryFun->FindField(QString::fromLatin1(v.Campo)))
            NovoCampo(QueryFun, v.Campo, ftFloat, 0, QString::fromUtf8(v.Rotulo), pgFolha)
                .SetDisplayFormat(FormatoValor);
    NovosCampos(QueryFun, pgFolha,
                {{"fungerarfolha", ftString, 1, "Gerar Folha"},
                 {"fungerarvale", ftString, 1, "Gerar Vale"}});
    // In this mask 9 is an optional digit and 0 a required one, so the year needs all four digits.
    // The 1 keeps the slashes in the edited text and the underscore marks the blanks still to be
    // typed.
    for (const char *data : {"funadmissao", "fundemissao", "fundentdoc", "fundtnasc"})
        QueryFun->FieldByName(QString::fromLatin1(data))
            .SetEditMask(QStringLiteral("!99/99/0000;1;_"));
    // Codes are padded with zeros for display only. Employee 57 shows as 00000057, and section 7
    // as 0007; the stored integers do not change.
    for (const char *codigo : {"funparcod", "funfunccod", "funsecedepecod", "funsececod"})
        QueryFun->FieldByName(QString::fromLatin1(codigo))
            .SetDisplayFormat(
                QString::fromLatin1(QByteArray(codigo) == "funparcod" ? "00000000" : "0000"));
    // The delete statement uses the OLD_ values, those the row had when it was read, so the row is
    // still found if the company code was changed on screen in the meantime.
    DsFun = ConcluiQueryCadastro(
        this, QueryFun, USFun, QStringLiteral("USFun"), QStringLiteral("DsFun"),
        QStringLiteral("delete from fun where funparcod = :OLD_funparcod and funempparcod = "
                       ":OLD_funempparcod"));

    // The list has its own query and source, so selecting employees there does not move the record
    // being maintained. It gets no SQL at this point: btSelecionarClick writes the text for each
    // selection.
    QueryFunRel = new TQuery(&dbvux(), this);
    QueryFunRel->setObjectName(QStringLiteral("QueryFunRel"));
    DsFunRel = new TDataSource(this);
    DsFunRel->setObjectName(QStringLiteral("DsFunRel"));
    DsFunRel->SetDataSet(QueryFunRel);
}

void TFormFun::MontaTela()
{
    QVBoxLayout *coluna = CriaColuna();
    CriaPaginas(coluna);
    // Pages are numbered in the order of creation, which has to remain that of PaginaFun. All four
    // exist before any is filled, because each Monta* method uses its page as the parent of the
    // controls.
    TabSheetDadosBasicos =
        NovaPagina(QStringLiteral("Dados Básicos"), QStringLiteral("TabSheetDadosBasicos"));
    TabSheetDadosGerenciais =
        NovaPagina(QStringLiteral("Dados Gerenciais"), QStringLiteral("TabSheetDadosGerenciais"));
    TabSheetFolha =
        NovaPagina(QStringLiteral("Folha de Pagamento"), QStringLiteral("TabSheetFolha"));
    TabSheetRelacao =
        NovaPagina(QStringLiteral("Relação de Funcionários"), QStringLiteral("TabSheetRelacao"));
    MontaDadosBasicos();
    MontaDadosGerenciais();
    MontaFolha();
    MontaRelacao();
    // Only the tab depends on the permission. The payroll page is built and bound in both cases,
    // so the member pointers and the page numbers are the same for every user.
    TabSheetFolha->SetTabVisible(ModeloPrivAcaoUsuario::PermitirAcessoDadosFolhaPagamento());
    PageControl1->SetActivePageIndex(pgBasicos);
}

void TFormFun::MontaDadosBasicos()
{
    QWidget *p = TabSheetDadosBasicos;
    auto *g = new QGridLayout(p);
    auto rotulo = [p](const char *texto) { return new TLabel(QString::fromUtf8(texto), p); };
    // The row counter moves on with the last control of a row: the label uses l, the control uses
    // l++. When adding a control to an existing row, leave the increment on the last one,
    // otherwise the controls of one row end up on two.
    int l = 0;
    DBEditParCNPJCPF = NovoDBEdit(p, "DBEditParCNPJCPF", DsPar, "parcnpjcpf", 18, 160);
    g->addWidget(rotulo("C.P.F."), l, 0);
    g->addWidget(DBEditParCNPJCPF, l++, 1);
    DBEditParDes = NovoDBEdit(p, "DBEditParDes", DsPar, "pardes", 80);
    DBEditParDes->SetCharCase(ecUpperCase);
    g->addWidget(rotulo("Descrição"), l, 0);
    g->addWidget(DBEditParDes, l++, 1, 1, 3);

    auto *grupoRG = new TGroupBox(p);
    grupoRG->SetName(QStringLiteral("GroupBoxRG"));
    grupoRG->SetCaption(QStringLiteral("Dados RG "));
    auto *rg = NovoDBEdit(grupoRG, "DBEditParRG", DsPar, "parrg", 20, 140);
    auto *org = NovoDBEdit(grupoRG, "DBEditParRGOrg", DsPar, "parrgorg", 6, 80);
    auto *uf = NovoDBEdit(grupoRG, "DBEditParRGUF", DsPar, "parrguf", 6, 60);
    auto *emissao = NovoDBEdit(grupoRG, "DBEditParRGDEmi", DsPar, "parrgdemi", 10, 100);
    grupoRG->setLayout(
        LinhaControles({new TLabel(QStringLiteral("RG"), grupoRG), rg,
                        new TLabel(QStringLiteral("Órg.Emissor"), grupoRG), org,
                        new TLabel(QStringLiteral("UF de Emissão"), grupoRG), uf,
                        new TLabel(QStringLiteral("Dt. Emissão"), grupoRG), emissao}));
    g->addWidget(grupoRG, l++, 0, 1, 4);

    g->addWidget(rotulo("Endereço"), l, 0);
    g->addWidget(NovoDBEdit(p, "DBEditParRua", DsPar, "parrua", 60), l, 1);
    g->addWidget(rotulo("Bairro"), l, 2);
    g->addWidget(NovoDBEdit(p, "DBEditParBai", DsPar, "parbai", 60), l++, 3);
    g->addWidget(rotulo("C.E.P"), l, 0);
    g->addWidget(NovoDBEdit(p, "DBEditParCEP", DsPar, "parcep", 10, 110), l++, 1);
    // The last four arguments are the members for the city's code, button, name and state. They
    // have to be set by the time the constructor hands them to LigaPapel.
    LinhaMunicipio(p, g, l, QStringLiteral("Cidade"), "DBEditParMunCod", DsPar, "parmuncod",
                   QString(), 3, DBEditParMunCod, bbMun, EditMunDes, EditMunUF);
    g->addWidget(rotulo("Fone"), l, 0);
    g->addLayout(LinhaControles({NovoDBEdit(p, "DBEditParDDDFone", DsPar, "pardddfone", 3, 40),
                                 NovoDBEdit(p, "DBEditParFone", DsPar, "parfone", 15, 120)}),
                 l, 1, Qt::AlignLeft);
    g->addWidget(rotulo("Celular"), l, 2);
    g->addLayout(LinhaControles({NovoDBEdit(p, "DBEditParDDDCel", DsPar, "pardddcel", 3, 40),
                                 NovoDBEdit(p, "DBEditParCel", DsPar, "parcel", 15, 120)}),
                 l++, 3, Qt::AlignLeft);
    auto *email = NovoDBEdit(p, "DBEditParEmail", DsPar, "paremail", 50);
    email->SetCharCase(ecLowerCase);
    auto *www = NovoDBEdit(p, "DBEditParWWW", DsPar, "parwww", 50);
    www->SetCharCase(ecLowerCase);
    g->addWidget(rotulo("E-mail"), l, 0);
    g->addWidget(email, l, 1);
    g->addWidget(rotulo("Facebook/Twitter"), l, 2);
    g->addWidget(www, l++, 3);
    g->addWidget(NovaSituacaoParceiro(p, DsPar), l++, 0, 1, 2);

    auto *banco = new TGroupBox(p);
    banco->SetName(QStringLiteral("GroupBoxBanco"));
    banco->SetCaption(QStringLiteral("Dados Bancários"));
    auto *gb = new QGridLayout(banco);
    DBEditBanCod = NovoDBEdit(banco, "DBEditBanCod", DsFun, "funbancod", 5, 70, false);
    bbBan = NovoBotaoLista(banco, "bbBan", QStringLiteral("Listagem de Bancos"));
    EditBanDes = NovaDescricao(banco, "EditBanDes");
    LinhaLookup(banco, gb, 0, 0, QStringLiteral("Banco"), DBEditBanCod, bbBan, EditBanDes);
    gb->addWidget(new TLabel(QStringLiteral("Agência"), banco), 1, 0);
    gb->addLayout(LinhaControles({NovoDBEdit(banco, "DBEditFunAg", DsFun, "funag", 10, 90),
                                  NovoDBEdit(banco, "DBEditFunAgDV", DsFun, "funagdv", 10, 40),
                                  new TLabel(QStringLiteral("Conta Corrente"), banco),
                                  NovoDBEdit(banco, "DBEditFunCC", DsFun, "funcc", 10, 110),
                                  NovoDBEdit(banco, "DBEditFunCCDV", DsFun, "funccdv", 10, 40)}),
                  1, 1, Qt::AlignLeft);
    gb->addWidget(new TLabel(QStringLiteral("Filiação"), banco), 2, 0);
    gb->addWidget(NovoDBEdit(banco, "DBEditFunFili", DsFun, "funfili", 254), 2, 1);
    g->addWidget(banco, l++, 0, 1, 4);
    // After the bank group l points to the first empty row. Giving it the stretch pushes the form
    // to the top, instead of spreading the spare height between the rows.
    g->setRowStretch(l, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
}

void TFormFun::MontaDadosGerenciais()
{
    QWidget *p = TabSheetDadosGerenciais;
    auto *v = new QVBoxLayout(p);
    auto *g = new QGridLayout;
    // Creates the edit, the button and the description of one code and returns them through
    // reference parameters, so the members themselves are set. Placing them in the layout is left
    // to the loop further down.
    const auto lookup = [this, p](const char *codigo, const char *campo, const char *lista,
                                  const char *dica, const char *descricao, TDBEdit *&edit,
                                  TSpeedButton *&botao, TEdit *&des) {
        edit = NovoDBEdit(p, codigo, DsFun, campo, 9, 80, false);
        botao = NovoBotaoLista(p, lista, QString::fromUtf8(dica));
        des = NovaDescricao(p, descricao);
    };
    lookup("DBEditDepECod", "funsecedepecod", "bbDepE", "Listagem de Departamentos", "EditDepEDes",
           DBEditDepECod, bbDepE, EditDepEDes);
    lookup("DBEditSecECod", "funsececod", "bbSecE", "Listagem de Seções", "EditSecEDes",
           DBEditSecECod, bbSecE, EditSecEDes);
    lookup("DBEditCxCod", "funcxcod", "bbCx", "Listagem de Caixas", "EditCxDes", DBEditCxCod, bbCx,
           EditCxDes);
    lookup("DBEditEmpCod", "funempparcod", "bbEmp", "Listagem de Empresas", "EditEmpDes",
           DBEditEmpCod, bbEmp, EditEmpDes);
    lookup("DBEditFuncCod", "funfunccod", "bbFunc", "Listagem de Funções", "EditFuncDes",
           DBEditFuncCod, bbFunc, EditFuncDes);
    lookup("DBEditCCCod", "funcentrocustocod", "bbCC", "Listagem de Centros de Custo", "EditCCDes",
           DBEditCCCod, bbCC, EditCCDes);
    int l = 0;
    // The tuples copy the pointers as they are at this moment, so all the lookup() calls must come
    // first. The order here decides the rows on screen, with the department just above the section
    // that depends on it.
    for (auto [rotulo, codigo, lista, descricao] :
         {std::tuple{"Departamento", DBEditDepECod, bbDepE, EditDepEDes},
          std::tuple{"Seção", DBEditSecECod, bbSecE, EditSecEDes},
          std::tuple{"Caixa", DBEditCxCod, bbCx, EditCxDes},
          std::tuple{"Empresa", DBEditEmpCod, bbEmp, EditEmpDes},
          std::tuple{"Função", DBEditFuncCod, bbFunc, EditFuncDes},
          std::tuple{"Centro de Custo", DBEditCCCod, bbCC, EditCCDes}}) {
        LinhaLookup(p, g, l++, 0, QString::fromUtf8(rotulo), codigo, lista, descricao);
    }
    g->setColumnStretch(1, 1);
    v->addLayout(g);

    auto *contrato = new TGroupBox(p);
    contrato->SetName(QStringLiteral("GroupBoxContrato"));
    contrato->SetCaption(QStringLiteral("Dados Contrato de Trabalho"));
    auto *gc = new QGridLayout(contrato);
    const struct
    {
        const char *Nome;
        const char *Campo;
        const char *Rotulo;
        int Tamanho;
    } camposContrato[] = {
        {"DBEditFunAdmissao", "funadmissao", "Dt. Admissão", 10},
        {"DBEditFunDemissao", "fundemissao", "Dt. Demissão", 10},
        {"DBEditFunDEntDoc", "fundentdoc", "Dt. Entrega Doc.", 10},
        {"DBEditFunDtNasc", "fundtnasc", "Dt. Nascimento", 10},
        {"DBEditFunMatricula", "funmatricula", "Matrícula", 20},
        {"DBEditFunPIS", "funpis", "PIS", 20},
        {"DBEditFunCTPS", "functps", "CTPS", 20},
        {"DBEditFunSindicato", "funsindicato", "Sindicato", 80},
    };
    // Four fields to a row, each taking a column for the label and one for the edit. For "funpis",
    // i is 5: row 5 / 4 = 1, label in column (5 % 4) * 2 = 2 and edit in column 3.
    int i = 0;
    for (const auto &c : camposContrato) {
        gc->addWidget(new TLabel(QString::fromUtf8(c.Rotulo), contrato), i / 4, (i % 4) * 2);
        gc->addWidget(NovoDBEdit(contrato, c.Nome, DsFun, c.Campo, c.Tamanho, 110), i / 4,
                      (i % 4) * 2 + 1);
        ++i;
    }
    v->addWidget(contrato);

    auto *valores = new TGroupBox(p);
    valores->SetName(QStringLiteral("GroupBoxValores"));
    valores->SetCaption(QStringLiteral("Valores"));
    auto *gv = new QGridLayout(valores);
    i = 0;
    for (const CampoValor &c : ValoresSimples) {
        // The object name is "DBEdit" followed by the field name. The payroll page uses
        // "DBEditFolha" instead, which keeps the two edits of "funfolhaajudacusto" apart when a
        // control is looked up by name. The joined bytes are a temporary that lasts until the end
        // of this statement, so the pointer must not be kept beyond the call.
        TDBEdit *e = NovoDBEdit(valores, (QByteArray("DBEdit") + c.Campo).constData(), DsFun,
                                c.Campo, 0, 110);
        TCompCtrl::Cria(e)->AceitarDecimal();
        gv->addWidget(new TLabel(QString::fromUtf8(c.Rotulo), valores), 0, i * 2);
        gv->addWidget(e, 0, i * 2 + 1);
        ++i;
    }
    v->addWidget(valores);

    auto *manutencao = new TGroupBox(p);
    manutencao->SetName(QStringLiteral("GroupBoxManutencao"));
    manutencao->SetCaption(QStringLiteral("Informações de Manutenção"));
    auto *dataCad = NovoDBEdit(manutencao, "DBEditFunDCad", DsFun, "fundcad", 0, 140);
    auto *dataAlt = NovoDBEdit(manutencao, "DBEditFunDAlt", DsFun, "fundalt", 0, 140);
    // Both dates are written by code, in PapelNovoRegistro and PapelAntesDePostar, so the user can
    // see them but not type over them. The user names beside them are plain text filled from the
    // party table.
    dataCad->SetReadOnly(true);
    dataAlt->SetReadOnly(true);
    EditUsuCadDes = NovaDescricao(manutencao, "EditUsuCadDes");
    EditUsuAltDes = NovaDescricao(manutencao, "EditUsuAltDes");
    auto *gm = new QGridLayout(manutencao);
    gm->addWidget(new TLabel(QStringLiteral("Cadastro"), manutencao), 0, 0);
    gm->addLayout(LinhaControles({dataCad, EditUsuCadDes}), 0, 1);
    gm->addWidget(new TLabel(QStringLiteral("Alteração"), manutencao), 1, 0);
    gm->addLayout(LinhaControles({dataAlt, EditUsuAltDes}), 1, 1);
    v->addWidget(manutencao);
    v->addStretch(1);
}

// Lays out the payroll values three to a row, in the order of ValoresFolha, and puts the two
// yes/no choices below them. A value added to that list gets its edit here and its field in
// CriaCampos without further changes.
void TFormFun::MontaFolha()
{
    QWidget *p = TabSheetFolha;
    auto *g = new QGridLayout(p);
    int i = 0;
    for (const CampoValor &c : ValoresFolha) {
        TDBEdit *e = NovoDBEdit(p, (QByteArray("DBEditFolha") + c.Campo).constData(), DsFun,
                                c.Campo, 0, 110);
        TCompCtrl::Cria(e)->AceitarDecimal();
        g->addWidget(new TLabel(QString::fromUtf8(c.Rotulo), p), i / 3, (i % 3) * 2);
        g->addWidget(e, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    // Rounds the number of rows up, giving the first free row. With the 23 values listed, (23 + 2)
    // / 3 is 8, while the last value, i = 22, sits in row 7. Plain i / 3 would give 7 and put the
    // choices over it.
    const int linha = (i + 2) / 3;
    // Captions and stored values are paired by position: "Sim" writes S and "Não" writes N.
    // Reordering one list without the other would invert what is saved.
    const QStringList simNao{QStringLiteral("Sim"), QStringLiteral("Não")};
    const QStringList valores{QStringLiteral("S"), QStringLiteral("N")};
    g->addWidget(NovoDBRadio(p, "DBRadioGroupGerarFolha", QStringLiteral("Gerar Folha"), DsFun,
                             "fungerarfolha", simNao, valores, 2),
                 linha, 0, 1, 2);
    g->addWidget(NovoDBRadio(p, "DBRadioGroupGerarVale", QStringLiteral("Gerar Vale"), DsFun,
                             "fungerarvale", simNao, valores, 2),
                 linha, 2, 1, 2);
    g->setRowStretch(linha + 1, 1);
}

void TFormFun::MontaRelacao()
{
    QWidget *p = TabSheetRelacao;
    auto *v = new QVBoxLayout(p);
    auto *g = new QGridLayout;
    ComboSituacao = new TComboBox(p);
    ComboSituacao->SetName(QStringLiteral("ComboSituacao"));
    ComboSituacao->SetStyle(csDropDownList);
    for (const QString &s : SituacoesFuncionarios())
        ComboSituacao->Items().Add(s);
    // The list starts on the second situation and the first order. The items must be added before
    // an index is chosen, and FiltroRelacao passes these same positions on, so the order of the
    // items is part of their meaning.
    ComboSituacao->SetItemIndex(1);
    ComboOrdem = new TComboBox(p);
    ComboOrdem->SetName(QStringLiteral("ComboOrdem"));
    ComboOrdem->SetStyle(csDropDownList);
    for (const QString &o : OrdensFuncionarios())
        ComboOrdem->Items().Add(o);
    ComboOrdem->SetItemIndex(0);
    // The same trio as in the record's lookups, but with a plain TEdit: a filter belongs to no
    // field, so typing in it never puts the employee in edit mode.
    const auto filtro = [p](const char *codigo, const char *lista, const char *dica,
                            const char *descricao, TEdit *&edit, TSpeedButton *&botao,
                            TEdit *&des) {
        edit = new TEdit(p);
        edit->SetName(QString::fromLatin1(codigo));
        edit->setMaximumWidth(80);
        botao = NovoBotaoLista(p, lista, QString::fromUtf8(dica));
        des = NovaDescricao(p, descricao);
    };
    filtro("EditDepFiltro", "bbDepFiltro", "Listagem de Departamentos", "EditDepFiltroDes",
           EditDepFiltro, bbDepFiltro, EditDepFiltroDes);
    filtro("EditFunFiltro", "bbFunFiltro", "Listagem de Funcionários", "EditFunFiltroDes",
           EditFunFiltro, bbFunFiltro, EditFunFiltroDes);
    btSelecionar = new TButton(QStringLiteral("Selecionar"), p);
    btSelecionar->SetName(QStringLiteral("btSelecionar"));
    btImprimir = new TButton(QStringLiteral("Imprimir"), p);
    btImprimir->SetName(QStringLiteral("btImprimir"));
    g->addWidget(new TLabel(QStringLiteral("Situação"), p), 0, 0);
    g->addWidget(ComboSituacao, 0, 1, Qt::AlignLeft);
    g->addWidget(new TLabel(QStringLiteral("Ordem"), p), 0, 2);
    g->addWidget(ComboOrdem, 0, 3, Qt::AlignLeft);
    g->addWidget(new TLabel(QStringLiteral("Departamento"), p), 1, 0);
    g->addLayout(LinhaControles({EditDepFiltro, bbDepFiltro, EditDepFiltroDes}), 1, 1, 1, 3);
    g->addWidget(new TLabel(QStringLiteral("Funcionário"), p), 2, 0);
    g->addLayout(LinhaControles({EditFunFiltro, bbFunFiltro, EditFunFiltroDes}), 2, 1, 1, 3);
    g->addLayout(LinhaControles({btSelecionar, btImprimir}), 0, 4, 3, 1);
    g->setColumnStretch(3, 1);
    v->addLayout(g);
    DBGridFunRel =
        GradeSomenteLeitura(p, QStringLiteral("DBGridFunRel"), DsFunRel,
                            {{QStringLiteral("parcod"), QStringLiteral("Código")},
                             {QStringLiteral("pardes"), QStringLiteral("Funcionário")},
                             {QStringLiteral("parfan"), QStringLiteral("Apelido")},
                             {QStringLiteral("paremail"), QStringLiteral("E-mail")},
                             {QStringLiteral("parwww"), QStringLiteral("Facebook/Twitter")},
                             {QStringLiteral("usulogin"), QStringLiteral("Login")},
                             {QStringLiteral("depedes"), QStringLiteral("Departamento")},
                             {QStringLiteral("funcxcod"), QStringLiteral("Código Caixa")},
                             {QStringLiteral("cxdes"), QStringLiteral("Caixa Amarrado")},
                             {QStringLiteral("funadmissao"), QStringLiteral("Dt. Admissão")},
                             {QStringLiteral("situacao"), QStringLiteral("Situação")}});
    // Widths are matched to the grid columns by position, eleven of each. The loop runs over the
    // columns, so a new column needs a width at the same place in this array, otherwise the loop
    // reads past its end.
    const int larguras[] = {70, 220, 140, 160, 140, 90, 130, 80, 140, 90, 70};
    for (int i = 0; i < DBGridFunRel->Columns().Count(); ++i)
        DBGridFunRel->Columns()[i]->SetWidth(larguras[i]);
    v->addWidget(DBGridFunRel, 1);
    LabelQtde = new TLabel(QStringLiteral("Qtde Registros:"), p);
    LabelQtde->SetName(QStringLiteral("LabelQtde"));
    v->addWidget(LabelQtde);
}

// Chooses the SQL by the edit that asks. Type 1 looks up the description of an exact code, type 2
// lists codes and descriptions whose name matches a pattern; in both :0 is the single value to
// bind. For another type or an edit not listed here, the text is left as it came.
void TFormFun::MontaSQLLookup(QObject *sender, int tipo, QString &sql)
{
    if (tipo != 1 && tipo != 2)
        return;
    const bool codigo = tipo == 1;
    if (sender == DBEditDepECod || sender == EditDepFiltro) {
        sql = codigo ? QStringLiteral("select depedes from depe where depecod = :0")
                     : QStringLiteral("select depecod as codigo ,depedes as descricao from depe "
                                      "where depedes like :0 order by depedes");
    } else if (sender == DBEditSecECod) {
        // Within the row's department (a code, never typed text).
        const QString departamento = QString::number(
            QueryFun->Active() ? QueryFun->FieldByName(QStringLiteral("funsecedepecod")).AsInteger()
                               : 0);
        // The section is looked up by its code together with the department. In department 3 the
        // condition ends in "secedepecod = 3", so a section code of another department finds
        // nothing. With the query closed or the department null the number is 0.
        sql = codigo ? QStringLiteral("select secedes from sece where sececod = :0 and "
                                      "secedepecod = ") +
                           departamento
                     : QStringLiteral("select sececod as codigo ,secedes as descricao from sece "
                                      "where secedepecod = ") +
                           departamento + QStringLiteral(" and secedes like :0 order by secedes");
    } else if (sender == DBEditCCCod) {
        // Only cost centres of this level can be used. The condition is in both forms of the
        // query, so a typed code of another level finds no description, just as the list does not
        // offer it.
        const QString nivel = QString::number(Sessao.NivelMaximoCentroCusto);
        sql = codigo ? QStringLiteral("select cc_descricao from centro_custo where cc_id = :0 "
                                      "and cc_nivel = ") +
                           nivel
                     : QStringLiteral("select cc_id  as codigo  ,cc_descricao as descricao from "
                                      "centro_custo where cc_descricao like :0 and cc_nivel = ") +
                           nivel + QStringLiteral(" order by cc_descricao");
    } else if (sender == DBEditEmpCod) {
        sql = SQLLookupPapel(tipo, QStringLiteral("emp"), QStringLiteral("empparcod"));
    } else if (sender == EditFunFiltro) {
        sql = SQLLookupPapel(tipo, QStringLiteral("fun"), QStringLiteral("funparcod"));
    } else if (sender == DBEditCxCod) {
        SQLLookupTabela(tipo, sql, QStringLiteral("cx"), QStringLiteral("cxdes as Descrição"),
                        QStringLiteral("cxcod"), QStringLiteral("cxdes"));
    } else if (sender == DBEditFuncCod) {
        SQLLookupTabela(tipo, sql, QStringLiteral("func"), QStringLiteral("funcdes as Descrição"),
                        QStringLiteral("funccod"), QStringLiteral("funcdes"));
    } else if (sender == DBEditParMunCod) {
        SQLLookupTabela(tipo, sql, QStringLiteral("mun"),
                        QStringLiteral("mundes as Descrição,munufsigla as UF"),
                        QStringLiteral("muncod"), QStringLiteral("mundes"));
    } else if (sender == DBEditBanCod) {
        SQLLookupTabela(tipo, sql, QStringLiteral("ban"), QStringLiteral("bandes as Descrição"),
                        QStringLiteral("bancod"), QStringLiteral("bandes"));
    }
}

// Refuses to list sections while the employee has no department, since the section query depends
// on it. The code is cleared only when the row is being edited or inserted, because a field cannot
// be changed in browse mode; the description is emptied in any case, and the focus goes to the
// department before the message appears.
void TFormFun::bbSecEClick(QObject *sender)
{
    if (QueryFun->FieldByName(QStringLiteral("funsecedepecod")).IsNull()) {
        if (EditandoOuInserindo(QueryFun))
            QueryFun->FieldByName(QStringLiteral("funsececod")).Clear();
        EditSecEDes->SetText(QString());
        DBEditDepECod->SetFocus();
        MostraMensagem(QStringLiteral("Informe o Departamento"), MENS_ADVERTENCIA);
        return;
    }
    // With a department present, the lookup attached to the code edit does the work. Passing the
    // original sender on lets it see what started the call.
    DBEditSecECod->findChild<TCriadorLookup *>()->Executar(sender);
}

// Fills a new employee row. Its key is the code of the party row, so QueryPar must already hold
// that code when this runs. The session's company is only a default, and creation and change
// stamps start out equal.
void TFormFun::PapelNovoRegistro(TDataSet &dataSet)
{
    const auto campo = [&dataSet](const char *nome) -> TField & {
        return dataSet.FieldByName(QString::fromLatin1(nome));
    };
    campo("funparcod").SetValue(QueryPar->FieldByName(QStringLiteral("parcod")).Value());
    campo("funempparcod").SetAsInteger(Sessao.CodigoEmpresa);
    campo("funusucad").SetValue(UsuarioLogado());
    campo("funusualt").SetValue(UsuarioLogado());
    // The time is read once and used for both stamps, so a new row has exactly the same creation
    // and change time; two readings could differ.
    const QDateTime agora = DataHoraServidor();
    campo("fundcad").SetAsDateTime(agora);
    campo("fundalt").SetAsDateTime(agora);
    // These descriptions still show the previous employee, and PapelAposRolar does not reload them
    // while inserting. The company and the two user names are missing from the list because they
    // are given new text just below.
    for (TEdit *e : {EditMunDes, EditMunUF, EditBanDes, EditDepEDes, EditSecEDes, EditCxDes,
                     EditFuncDes, EditCCDes})
        e->SetText(QString());
    const QString usuario = VarToStr(RetornaValorSQL(
        QStringLiteral("select pardes from par where parcod = :0"), Variant(Sessao.CodigoUsuario)));
    EditUsuCadDes->SetText(usuario);
    EditUsuAltDes->SetText(usuario);
    MostraEmpresa();
}

// Shows the name of the company set on the row. PapelAposRolar reads names through the stored
// employee row, which a new employee does not have yet, so the name is fetched directly from the
// code, with the same SQL that the company lookup uses for a typed code. A null company gives an
// empty text.
void TFormFun::MostraEmpresa()
{
    QString sql;
    MontaSQLLookup(DBEditEmpCod, 1, sql);
    const TField &empresa = QueryFun->FieldByName(QStringLiteral("funempparcod"));
    EditEmpDes->SetText(empresa.IsNull() ? QString()
                                         : VarToStr(RetornaValorSQL(sql, empresa.Value())));
}

void TFormFun::PapelAntesDePostar(TDataSet &dataSet)
{
    // Only a change of an existing row is stamped here. An inserted row got its user and time in
    // PapelNovoRegistro, and the creation fields are not touched again.
    if (dataSet.State() == dsEdit) {
        dataSet.FieldByName(QStringLiteral("funusualt")).SetValue(UsuarioLogado());
        dataSet.FieldByName(QStringLiteral("fundalt")).SetAsDateTime(DataHoraServidor());
    }
    // Runs for inserts and edits alike, and after the stamps, so the new values are already in the
    // row when the write commands are prepared. "funparcod" is the key column handed over for the
    // fun table.
    MontaComandosGravacao(DsFun, QStringLiteral("fun"), Variant(QStringLiteral("funparcod")));
}

void TFormFun::PapelAposRolar(TDataSet &dataSet)
{
    // All descriptions come from one query instead of one lookup per code. Columns are matched to
    // edits by position, eleven of each, so both lists must change together. Left joins keep the
    // row when an optional code is null and leave its description empty; the party and the company
    // are inner joins. The section is joined by code and department, as in its lookup.
    const Variant codigo = CodigoPapel(dataSet);
    // A new row keeps the descriptions its defaults filled.
    if (dataSet.State() != dsInsert)
        CarregaControlesSQL(
            QStringLiteral(
                "select depedes, secedes, funcdes, cxdes, mundes, munufsigla, bandes, "
                "uc.pardes, ua.pardes, cc_descricao, e.pardes from fun join par p on "
                "p.parcod = funparcod left join depe on depecod = funsecedepecod left join "
                "sece on sececod = funsececod and secedepecod = funsecedepecod left join "
                "func on funccod = funfunccod left join cx on cxcod = funcxcod left join "
                "mun on muncod = p.parmuncod left join ban on bancod = funbancod left join "
                "par uc on uc.parcod = funusucad left join par ua on ua.parcod = "
                "funusualt left join centro_custo on cc_id = funcentrocustocod join par e "
                "on e.parcod = funempparcod where funparcod = :0"),
            codigo,
            {EditDepEDes, EditSecEDes, EditFuncDes, EditCxDes, EditMunDes, EditMunUF, EditBanDes,
             EditUsuCadDes, EditUsuAltDes, EditCCDes, EditEmpDes});
    // Done in every state, inserting included: the party half of the record is brought to the same
    // code as the employee half.
    ReabreParceiro(QueryPar, codigo);
}

// Typing a code changes the description beside it, so after a cancel the edits may show names of
// values that were given up. Running the scroll step again reloads them, and the party, from the
// stored row.
void TFormFun::PapelCancelado(TDataSet &dataSet)
{
    PapelAposRolar(dataSet);
}

// The access button belongs to this form alone, so the base class handles the rest first. The
// button must have been created before the first call, which is why the constructor calls this
// last.
void TFormFun::PapelMudouEstado()
{
    TFormPapelParceiro::PapelMudouEstado();
    tbControleAcesso->SetEnabled(!EditandoOuInserindo(QueryFun));
}

// Deletes only from browse mode on an existing row. The checks run in the order of
// VerificacoesExclusao and stop at the first table that uses the employee, so the user sees one
// reason at a time; the confirmation comes after all of them have passed.
void TFormFun::tbExcluirClick(QObject *)
{
    if (!QueryFun->Active() || QueryFun->IsEmpty() || QueryFun->State() != dsBrowse)
        return;
    const Variant codigo = QueryFun->FieldByName(QStringLiteral("funparcod")).Value();
    for (const auto &v : VerificacoesExclusao)
        if (ExisteRegistroSQL(QString::fromLatin1(v.Sql), codigo)) {
            MostraMensagem(QString::fromUtf8(v.Mensagem), MENS_ADVERTENCIA);
            return;
        }
    // This check needs no query: the employee's party code is also the user code of the session,
    // so equality means the logged user is about to delete himself.
    if (codigo.AsInteger() == Sessao.CodigoUsuario) {
        MostraMensagem(QStringLiteral("Não se pode excluir este funcionário porque ele está "
                                      "logado nesta sessão."),
                       MENS_ADVERTENCIA);
        return;
    }
    // The row to delete is that of DsFun, but the name for the question is read from QueryPar,
    // since the employee row holds no name.
    ExcluiComConfirmacao(DsFun, QueryPar->FieldByName(QStringLiteral("pardes")).AsString(),
                         QStringLiteral("o Funcionário"));
}

void TFormFun::tbBuscarClick(QObject *)
{
    PesquisaRegistro(QStringLiteral("select funparcod,pardes as Descrição,parcnpjcpf as CPF from "
                                    "fun,par where funparcod=parcod and pardes like :0 and "
                                    "parcod<>'100'order by pardes"),
                     DsFun, QueryPar->FindField(QStringLiteral("parcnpjcpf")), true);
}

void TFormFun::tbControleAcessoClick(QObject *)
{
    MostrarForm(FormUsr);
}

// Reads the filter controls as they are now, for both the grid and the report, so the two work
// from the same choices. Situation and order travel as positions in their combos; department and
// employee as the typed code, where an empty text means nothing was typed.
TFiltroFuncionarios TFormFun::FiltroRelacao() const
{
    TFiltroFuncionarios f;
    f.Situacao = ComboSituacao->ItemIndex();
    f.Departamento = EditDepFiltro->Text();
    f.Funcionario = EditFunFiltro->Text();
    f.Ordem = ComboOrdem->ItemIndex();
    return f;
}

void TFormFun::btSelecionarClick(QObject *)
{
    const TFiltroFuncionarios filtro = FiltroRelacao();
    const TConsultaRelatorio consulta = ConsultaFuncionarios(filtro);
    QueryFunRel->Close();
    // The query is closed before its text changes, and the text is set before the values, because
    // the parameters come from the text. Values are bound by position, so the list from Valores()
    // must follow the order of the parameters in the SQL.
    QueryFunRel->SQL().SetText(consulta.Sql(OrdemFuncionarios(filtro.Ordem)));
    const QList<Variant> valores = consulta.Valores();
    for (int i = 0; i < valores.size(); ++i)
        QueryFunRel->Params()[i].SetValue(valores.at(i));
    AbreTabela(*QueryFunRel);
    // The count is taken after opening, since it belongs to the result just fetched; the caption
    // otherwise keeps the number of the previous selection.
    LabelQtde->SetCaption(QStringLiteral("Qtde Registros: ") +
                          QString::number(QueryFunRel->RecordCount()));
}

// The report gets the filter itself, not the rows of the grid, so it can be printed without
// selecting first and follows any filter changed since the last selection. The order goes as a
// combo position, whereas the grid query receives it as the SQL order returned by
// OrdemFuncionarios.
void TFormFun::btImprimirClick(QObject *)
{
    const TFiltroFuncionarios filtro = FiltroRelacao();
    TRelatorioVisualizador r(QStringLiteral("ov_lista_funcionario"));
    r.AdicionarParametro(QStringLiteral("P_FUN"), filtro.Funcionario.trimmed());
    r.AdicionarParametro(QStringLiteral("P_DEPP"), filtro.Departamento.trimmed());
    r.AdicionarParametroInteiro(QStringLiteral("P_STA"), filtro.Situacao);
    r.AdicionarParametroInteiro(QStringLiteral("P_ORDEM"), filtro.Ordem);
    r.Gerar(frVisualizar);
}
