/*
 * Maintains companies, each stored as two rows that share one code: the general data in par
 * (QueryPar) and the company data in emp (QueryEmp). The constructor creates the queries and
 * fields, declares QueryEmp as the role dataset, creates the controller, builds the pages and then
 * links code edits to their descriptions. Afterwards the base class drives the form through the
 * Papel methods: scrolling emp reloads par and the descriptions, a new emp row takes its code from
 * par, and posting first prepares the statements. MontaSQLLookup supplies the SQL of the lookups,
 * choosing it by the edit that asks.
 */
#include "registrations/FormEmp.h"
#include "registrations/CodigoParceiro.h"
#include "registrations/MontagemTela.h"
#include "registrations/TelaPapelParceiro.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/EstadoGravacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/system/Arquivos.h"
#include "core/text/Texto.h"
#include "core/validation/Documentos.h"
#include "core/validation/Excecoes.h"
#include "core/validation/ValidacaoParceiro.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/Strings.h"
#include "platform/ui/ToolBar.h"
#include "shell/CadastroParceiro.h"
#include "shell/SeriesEmpresa.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormEmp> FormEmp;

namespace {

constexpr int AjudaEmpresa = 94;

// The values follow the order in which MontaTela creates the pages, and CriaCampos marks fields
// with them. Moving a page means changing both places, or fields will point to the wrong page.
enum PaginaEmp { pgEmpresa = 0, pgContador = 1, pgFiscal = 2, pgPrecificacao = 3 };

// The accountant's text fields of the page "Contador", each with its edit (as long as the
// field).
struct CampoContador
{
    const char *Edit;
    const char *Campo;
    int Tamanho;
    const char *Rotulo;
};
// One row here yields both a dataset field (CriaCampos) and a labelled edit (MontaTela), so an
// accountant text field is added or resized in this table alone, provided emp has the column. The
// sizes leave room for punctuation: a CNPJ has 14 digits and 4 separators, hence 18; a CPF has 11
// and 3, hence 14.
const CampoContador CamposContador[] = {
    {"DBEditContNome", "emp_cont_nome", 80, "Nome"},
    {"DBEditContCNPJ", "emp_cont_cnpj", 18, "CNPJ"},
    {"DBEditContCPF", "emp_cont_cpf", 14, "CPF"},
    {"DBEditContCRC", "emp_cont_crc", 20, "CRC"},
    {"DBEditContIE", "emp_cont_ie", 20, "Inscrição Estadual"},
    {"DBEditContCEP", "emp_cont_cep", 10, "CEP"},
    {"DBEditContRua", "emp_cont_rua", 80, "Endereço"},
    {"DBEditContBairro", "emp_cont_bairro", 60, "Bairro"},
    {"DBEditContFone", "emp_cont_fone", 15, "Fone"},
    {"DBEditContFax", "emp_cont_fax", 15, "Fax"},
    {"DBEditContEmail", "emp_cont_email", 254, "e-mail"},
};

// The rows that keep a company in use, checked before its row is deleted.
const QList<TVerificacaoExclusao> &VerificacoesExclusaoEmpresa()
{
    // The list is built on the first call and shared by later ones, so the returned reference
    // stays valid. The queries have one shape: the company's code goes to :0 and one row is enough
    // to refuse. If company 12 has an order with pvempparcod 12, the message about Pedidos
    // applies.
    static const QList<TVerificacaoExclusao> verificacoes{
        {QStringLiteral("select funparcod from fun where funempparcod= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Empresa está sendo utilizada em Funcionários!")},
        {QStringLiteral("select fcrempparcod from fcr where fcrempparcod= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Empresa está sendo utilizada em Representantes de "
                        "Fornecedores!")},
        {QStringLiteral("select fpeempparcod from fpe where fpeempparcod= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Empresa está sendo utilizada em Fornecedores "
                        "Principais!")},
        {QStringLiteral("select faeempparcod from fae where faeempparcod= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Empresa está sendo utilizada em Fornecedores "
                        "Alternativos!")},
        {QStringLiteral("select pvempparcod from pv where pvempparcod= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Empresa está sendo utilizada em Pedidos!")},
        {QStringLiteral("select nfempparcod from nf where nfempparcod= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Empresa está sendo utilizada em Notas Fiscais!")},
        {QStringLiteral("select docempparcod from doc where docempparcod= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Empresa está sendo utilizada em Títulos!")},
        {QStringLiteral("select estempparcod from est where estempparcod= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Empresa está sendo utilizada em Estoque!")},
        {QStringLiteral("select confempparcod from conf where confempparcod= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Empresa está sendo utilizada em Configurações!")},
    };
    return verificacoes;
}

} // namespace

// The order of the steps matters. CriaCampos must come first because DefinePapel takes QueryEmp
// and DsEmp, and the edits built in MontaTela bind to the sources. LigaPapel and the handlers
// after it use those edits, so they have to follow MontaTela.
TFormEmp::TFormEmp(QWidget *parent) : TFormPapelParceiro(parent)
{
    setObjectName(QStringLiteral("FormEmp"));
    SetCaption(QStringLiteral("Manutenção de Empresas"));
    SetKeyPreview(true);
    resize(760, 560);

    CriaCampos();
    DefinePapel(QueryEmp, DsEmp, QStringLiteral("empparcod"));
    inserePapelAntes_ = true;

    TConfiguracaoCadastro c =
        ConfiguracaoPapel(QStringLiteral("EMPRESA [v22.10.03.02]"), AjudaEmpresa);
    c.ObjetoExclusao = QStringLiteral("a Empresa");
    c.VerificacoesExclusao = VerificacoesExclusaoEmpresa();
    // emp holds the company's code but not its name, so the search joins par on the shared code
    // and compares pardes. Partners without an emp row drop out of the join and are not found.
    c.SQLBusca = QStringLiteral("select empparcod,pardes as Descrição,parcnpjcpf as CNPJ from "
                                "emp,par where (empparcod=parcod) and (pardes like :0) order by "
                                "pardes");
    c.TituloListagem = QStringLiteral("Empresas");
    c.SQLListagem = QStringLiteral("select empparcod,pardes as Descrição from emp,par where "
                                   "empparcod=parcod order by pardes");
    new TControladorCadastro(this, c);

    MontaTela();
    // Each entry ties a code edit to the edits that show its description and to its list button.
    // Where there are two description edits, they follow the column order given in MontaSQLLookup:
    // name first, then UF. Swapping them would put the state in the name box.
    LigaPapel({{DBEditParPaisCod, {EditPaisDes}, bbPais},
               {DBEditEmpMatriz, {EditMatrizDes}, bbMatriz},
               {DBEditParMunCod, {EditMunDes, EditMunUF}, bbMun},
               {DBEditBenefCod, {EditBenefDes}, bbBenef},
               {DBEditContMunCod, {EditContMunDes, EditContMunUF}, bbContMun},
               {DBEditRegTribCod, {EditRegTribDes}, bbRegTrib}},
              TabSheetEmpresa);
    DBRadioGroupStatus->OnClick = {this, &TFormEmp::DBRadioGroupStatusClick};
    LigaLinksParceiro(this, DBEditParEmail, DBEditParWWW);

    // Opening with code 0 makes QueryPar active before a company has been loaded. PapelAposRolar
    // reopens it with the code of the row that becomes current.
    QueryPar->Params()[0].SetAsInteger(0);
    QueryPar->Open();
}

TFormEmp::~TFormEmp() = default;

// Each query is built between an opening and a closing call: NovaQueryParceiro and
// ConcluiQueryParceiro for par, NovaQueryCadastro and ConcluiQueryCadastro for emp. A new field
// belongs between the two calls of its table. The par fields common to partners come from the
// inherited Campos helpers, and those particular to a company are listed here.
void TFormEmp::CriaCampos()
{
    NovaQueryParceiro(pgEmpresa);
    CamposNomeParceiro(QStringLiteral("Razão Social"), QStringLiteral("Nome Fantasia"),
                       QStringLiteral("C.N.P.J."));
    NovosCampos(QueryPar, pgEmpresa,
                {{"parierg", ftString, 20, "Inscrição Estadual", true},
                 {"pariest", ftString, 20, "I.E. Subst. Tributário"},
                 {"parim", ftString, 254, "Inscrição Municipal"},
                 {"par_inscr_produtor", ftString, 50, "Inscr. Produtor"}});
    CamposEnderecoParceiro(QStringLiteral("Município"));
    CampoParceiro("parpaiscod", ftInteger, 0, QStringLiteral("País"));
    CamposContatoParceiro();
    CamposRGParceiro(false);
    CamposSituacaoParceiro();
    ConcluiQueryParceiro();

    QueryEmp = NovaQueryCadastro(this, QStringLiteral("QueryEmp"),
                                 QStringLiteral("select * from emp where empparcod = :0"));
    NovosCampos(QueryEmp, pgEmpresa,
                {{"empparcod", ftInteger, 0, "Código"},
                 {"empsta", ftString, 1, "Status"},
                 {"empmatrizempparcod", ftInteger, 0, "Matriz"},
                 {"empcontdes", ftString, 80, "Escritório de Contabilidade"},
                 {"empcontcrc", ftString, 20, "CRC"},
                 {"empconttel", ftString, 20, "Telefone"},
                 {"empregtribcod", ftInteger, 0, "Regime de Tributação"},
                 {"empdestacaripistdevolforn", ftString, 1, "Destaca IPI e ST"}});
    // The labels are plain char literals with accents, such as "Endereço", so they are decoded as
    // UTF-8; a Latin-1 conversion would garble them.
    for (const CampoContador &c : CamposContador)
        NovoCampo(QueryEmp, c.Campo, ftString, c.Tamanho, QString::fromUtf8(c.Rotulo), pgContador);
    // These two stay out of CamposContador because the table makes plain text edits: the
    // municipality is an integer code with a lookup, and UF takes its place below it on the page.
    NovosCampos(
        QueryEmp, pgContador,
        {{"emp_cont_muncod", ftInteger, 0, "Município"}, {"emp_cont_uf", ftString, 2, "UF"}});
    // Apart from the numeric empbenefcod, these fields hold a single character. For those shown as
    // radio groups, the permitted characters are the value lists given in MontaTela, so a new
    // option is added there and needs no new field.
    NovosCampos(QueryEmp, pgFiscal,
                {{"emp_sped_ramo", ftString, 1, "Indicador de Tipo de Atividade"},
                 {"emp_sped_perfil", ftString, 1, "Perfil de Apres. Definido Pelo Fisco"},
                 {"emp_tipobeneffiscal", ftString, 1, "Benefício Fiscal"},
                 {"emp_ind_apur_contr_cred", ftString, 1, "Registro C010"},
                 {"emp_cod_inc_trib", ftString, 1, "Incidência Tributária"},
                 {"emp_cod_tipo_cont", ftString, 1, "Tipo de Contribuição"},
                 {"emp_ind_apro_cred", ftString, 1, "Apropriação de Crédito"},
                 {"empspedtipoativid", ftString, 1, "Atividade Preponderante"},
                 {"emp_crt", ftString, 1, "CRT"},
                 {"empbenefcod", ftInteger, 0, "Benefício"}});
    NovosCampos(QueryEmp, pgPrecificacao,
                {{"emppercdespfixa", ftFloat, 0, "% Despesa Fixa"},
                 {"emppercirpj", ftFloat, 0, "% IRPJ"},
                 {"empperccsll", ftFloat, 0, "% CSLL"},
                 {"empvlcustofixomensal", ftFloat, 0, "Custo Fixo Mensal"},
                 {"empaprovcredpiscofins", ftString, 1, "Aproveita Créd Pis/Cofins"},
                 {"empvlnimb", ftFloat, 0, "Valor Pago"},
                 {"empvlfattrimestral", ftFloat, 0, "Faturamento Trimestral"},
                 {"empvlnimbmax", ftFloat, 0, "Valor Máximo"},
                 {"empvlestproxtrimestre", ftFloat, 0, "Estimativa Próx. Trimestre"}});
    // Only the delete statement is fixed here. The statements that save a changed row are prepared
    // in PapelAntesDePostar, just before the post.
    DsEmp = ConcluiQueryCadastro(
        this, QueryEmp, UsEmp, QStringLiteral("UsEmp"), QStringLiteral("DsEmp"),
        QStringLiteral("delete from emp where empparcod = :OLD_empparcod"));
}

// Creates the pages and binds the edits to DsPar for the general data or to DsEmp for the company
// data. A control bound to the wrong source would look for its field in the wrong query. Controls
// needed later are kept in members; the others are created in place and can be told apart by their
// names.
void TFormEmp::MontaTela()
{
    // The pages are created inside this control in the order of PaginaEmp, starting with index 0.
    CriaPaginas(CriaColuna());
    TabSheetEmpresa = NovaPagina(QStringLiteral("Empresa"), QStringLiteral("TabSheetEmpresa"));
    TabSheetContador = NovaPagina(QStringLiteral("Contador"), QStringLiteral("TabSheetContador"));
    TabSheetDadosFiscais =
        NovaPagina(QStringLiteral("Dados Fiscais"), QStringLiteral("TabSheetDadosFiscais"));
    TabSheetPrecificacao =
        NovaPagina(QStringLiteral("Precificação"), QStringLiteral("TabSheetPrecificacao"));

    auto rotulo = [](QWidget *pai, const QString &texto) { return new TLabel(texto, pai); };
    // This helper and marca fix the source to DsEmp, so they suit fields of emp; a radio group or
    // check box on a par field would have to pass DsPar itself.
    auto radio = [this](QWidget *pai, const char *nome, const QString &titulo, const char *campo,
                        const QStringList &itens, const QStringList &valores) {
        return NovoDBRadio(pai, nome, titulo, DsEmp, campo, itens, valores);
    };
    auto marca = [this](QWidget *pai, const char *nome, const QString &titulo, const char *campo) {
        return NovoDBCheck(pai, nome, DsEmp, campo, titulo);
    };

    // Page "Empresa".
    {
        QWidget *p = TabSheetEmpresa;
        auto *g = new QGridLayout(p);
        // l is the next free grid row, and the last control of a row moves it on with l++. The
        // company name shows the pattern: its label goes to row 0, column 0, its edit to row 0
        // across columns 1 to 3, and l becomes 1. Leaving out the increment would stack two rows
        // on top of each other.
        int l = 0;
        // Must precede the next lines, since it creates DBEditParDes and DBEditParFan, which are
        // then placed in the grid.
        CriaNomeEApelido(p);
        g->addWidget(rotulo(p, QStringLiteral("Razão Social")), l, 0);
        g->addWidget(DBEditParDes, l++, 1, 1, 3);
        g->addWidget(rotulo(p, QStringLiteral("Nome Fantasia")), l, 0);
        g->addWidget(DBEditParFan, l++, 1, 1, 3);
        DBEditParCNPJCPF = NovoDBEdit(p, "DBEditParCNPJCPF", DsPar, "parcnpjcpf", 18, 160);
        // The key is passed by reference, so the filter can change or cancel it before the edit
        // receives it.
        DBEditParCNPJCPF->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
        DBEditParIERG = NovoDBEdit(p, "DBEditParIERG", DsPar, "parierg", 20, 160);
        g->addWidget(rotulo(p, QStringLiteral("C.N.P.J.")), l, 0);
        g->addWidget(DBEditParCNPJCPF, l, 1);
        g->addWidget(rotulo(p, QStringLiteral("Inscrição Estadual")), l, 2);
        g->addWidget(DBEditParIERG, l++, 3);
        DBEditParIEST = NovoDBEdit(p, "DBEditParIEST", DsPar, "pariest", 20, 160);
        DBEditParIM = NovoDBEdit(p, "DBEditParIM", DsPar, "parim", 30, 160);
        g->addWidget(rotulo(p, QStringLiteral("I.E. Subst. Tributário")), l, 0);
        g->addWidget(DBEditParIEST, l, 1);
        g->addWidget(rotulo(p, QStringLiteral("Inscrição Municipal")), l, 2);
        g->addWidget(DBEditParIM, l++, 3);
        DBEditParRua = NovoDBEdit(p, "DBEditParRua", DsPar, "parrua", 60);
        DBEditParRua->SetCharCase(ecUpperCase);
        DBEditParBai = NovoDBEdit(p, "DBEditParBai", DsPar, "parbai", 60);
        DBEditParBai->SetCharCase(ecUpperCase);
        g->addWidget(rotulo(p, QStringLiteral("Endereço")), l, 0);
        g->addWidget(DBEditParRua, l, 1);
        g->addWidget(rotulo(p, QStringLiteral("Bairro")), l, 2);
        g->addWidget(DBEditParBai, l++, 3);
        DBEditParCEP = NovoDBEdit(p, "DBEditParCEP", DsPar, "parcep", 10, 110);
        g->addWidget(rotulo(p, QStringLiteral("C.E.P")), l, 0);
        g->addWidget(DBEditParCEP, l++, 1);
        // l is not incremented on this side, yet the country row below uses it as a fresh row, so
        // LinhaMunicipio has to move it on. The helper also receives the members for the edit, the
        // button and both descriptions, which LigaPapel needs later.
        LinhaMunicipio(p, g, l, QStringLiteral("Município"), "DBEditParMunCod", DsPar, "parmuncod",
                       QString(), 3, DBEditParMunCod, bbMun, EditMunDes, EditMunUF);
        DBEditParPaisCod = NovoDBEdit(p, "DBEditParPaisCod", DsPar, "parpaiscod", 5, 80);
        bbPais = NovoBotaoLista(p, "bbPais", QStringLiteral("Listagem de Países"));
        EditPaisDes = NovaDescricao(p, "EditPaisDes");
        g->addWidget(rotulo(p, QStringLiteral("País")), l, 0);
        g->addLayout(LinhaControles({DBEditParPaisCod, bbPais, EditPaisDes}), l++, 1, 1, 3);
        DBEditParFone = NovoDBEdit(p, "DBEditParFone", DsPar, "parfone", 15, 140);
        DBEditParFax = NovoDBEdit(p, "DBEditParFax", DsPar, "parfax", 15, 140);
        g->addWidget(rotulo(p, QStringLiteral("Fone")), l, 0);
        // The area code sits in the same cell as the number but is a field of its own, pardddfone,
        // so the two are typed and stored separately.
        g->addLayout(LinhaControles({NovoDBEdit(p, "DBEditParDDDFone", DsPar, "pardddfone", 3, 40),
                                     DBEditParFone}),
                     l, 1);
        g->addWidget(rotulo(p, QStringLiteral("Fax")), l, 2);
        g->addLayout(LinhaControles({NovoDBEdit(p, "DBEditParDDDFax", DsPar, "pardddfax", 3, 40),
                                     DBEditParFax}),
                     l++, 3);
        DBEditParEmail = NovoDBEdit(p, "DBEditParEmail", DsPar, "paremail", 50);
        DBEditParWWW = NovoDBEdit(p, "DBEditParWWW", DsPar, "parwww", 50);
        g->addWidget(rotulo(p, QStringLiteral("e-mail")), l, 0);
        g->addWidget(DBEditParEmail, l, 1);
        g->addWidget(rotulo(p, QStringLiteral("www")), l, 2);
        g->addWidget(DBEditParWWW, l++, 3);

        // Captions and stored values pair up by position: index 0 is Matriz and stores M, index 1
        // is Filial and stores F. DBRadioGroupStatusClick tests for index 1, so reordering the
        // options would show the head office box for the wrong kind of company.
        DBRadioGroupStatus = radio(p, "DBRadioGroupStatus", QStringLiteral("Status"), "empsta",
                                   {QStringLiteral("Matriz"), QStringLiteral("Filial")},
                                   {QStringLiteral("M"), QStringLiteral("F")});
        DBRadioGroupStatus->SetColumns(2);
        GroupBoxMatriz = new TGroupBox(p);
        GroupBoxMatriz->SetName(QStringLiteral("GroupBoxMatriz"));
        GroupBoxMatriz->SetCaption(QStringLiteral("Matriz"));
        // The head office controls are children of the group box, so showing or hiding the box
        // does the same to the edit, its button and its description.
        DBEditEmpMatriz =
            NovoDBEdit(GroupBoxMatriz, "DBEditEmpMatriz", DsEmp, "empmatrizempparcod", 10, 90);
        bbMatriz =
            NovoBotaoLista(GroupBoxMatriz, "bbMatriz", QStringLiteral("Listagem de Empresas"));
        EditMatrizDes = NovaDescricao(GroupBoxMatriz, "EditMatrizDes");
        GroupBoxMatriz->setLayout(LinhaControles({DBEditEmpMatriz, bbMatriz, EditMatrizDes}));
        g->addWidget(DBRadioGroupStatus, l, 0, 1, 2);
        g->addWidget(GroupBoxMatriz, l++, 2, 1, 2);

        DBEditEmpContDes = NovoDBEdit(p, "DBEditEmpContDes", DsEmp, "empcontdes", 80);
        DBEditEmpContDes->SetCharCase(ecUpperCase);
        g->addWidget(rotulo(p, QStringLiteral("Escritório de Contabilidade")), l, 0);
        g->addWidget(DBEditEmpContDes, l++, 1, 1, 3);
        DBEditEmpContCRC = NovoDBEdit(p, "DBEditEmpContCRC", DsEmp, "empcontcrc", 20, 160);
        DBEditEmpContTel = NovoDBEdit(p, "DBEditEmpContTel", DsEmp, "empconttel", 20, 160);
        g->addWidget(rotulo(p, QStringLiteral("CRC")), l, 0);
        g->addWidget(DBEditEmpContCRC, l, 1);
        g->addWidget(rotulo(p, QStringLiteral("Telefone")), l, 2);
        g->addWidget(DBEditEmpContTel, l++, 3);
        DBEditRegTribCod = NovoDBEdit(p, "DBEditRegTribCod", DsEmp, "empregtribcod", 5, 80);
        bbRegTrib =
            NovoBotaoLista(p, "bbRegTrib", QStringLiteral("Listagem de Regimes de Tributação"));
        EditRegTribDes = NovaDescricao(p, "EditRegTribDes");
        g->addWidget(rotulo(p, QStringLiteral("Regime de Tributação")), l, 0);
        g->addLayout(LinhaControles({DBEditRegTribCod, bbRegTrib, EditRegTribDes}), l++, 1, 1, 3);
        DBCheckBoxDestacaIPIST = marca(p, "DBCheckBoxDestacaIPIST",
                                       QStringLiteral("Destaca IPI e ST na devolução ao "
                                                      "fornecedor"),
                                       "empdestacaripistdevolforn");
        g->addWidget(DBCheckBoxDestacaIPIST, l++, 0, 1, 4);
        g->setRowStretch(l, 1);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
    }

    // Page "Contador".
    {
        QWidget *p = TabSheetContador;
        auto *g = new QGridLayout(p);
        int l = 0;
        // Goes through the same table that created the fields, so each edit accepts as many
        // characters as its field and the rows keep the table's order.
        for (const CampoContador &c : CamposContador) {
            g->addWidget(rotulo(p, QString::fromUtf8(c.Rotulo)), l, 0);
            g->addWidget(NovoDBEdit(p, c.Edit, DsEmp, c.Campo, c.Tamanho), l++, 1);
        }
        // The company code 1 row span differs from the first page's 3 because this grid has a
        // single column of controls beside the labels.
        LinhaMunicipio(p, g, l, QStringLiteral("Município"), "DBEditContMunCod", DsEmp,
                       "emp_cont_muncod", QStringLiteral("Cont"), 1, DBEditContMunCod, bbContMun,
                       EditContMunDes, EditContMunUF);
        g->addWidget(rotulo(p, QStringLiteral("UF")), l, 0);
        g->addWidget(NovoDBEdit(p, "DBEditContUF", DsEmp, "emp_cont_uf", 2, 40), l++, 1);
        g->setRowStretch(l, 1);
        g->setColumnStretch(1, 1);
    }

    // Page "Dados Fiscais" with its two inner pages.
    {
        auto *v = new QVBoxLayout(TabSheetDadosFiscais);
        // The inner pages belong to a page control of their own and do not count in the numbering
        // of PaginaEmp; fields on either of them are marked pgFiscal.
        PageControlFiscal = new TPageControl(TabSheetDadosFiscais);
        PageControlFiscal->SetName(QStringLiteral("PageControlFiscal"));
        v->addWidget(PageControlFiscal);
        TabSheetSPEDFiscal = PageControlFiscal->AddPage(QStringLiteral("SPED Fiscal"));
        TabSheetSPEDFiscal->SetName(QStringLiteral("TabSheetSPEDFiscal"));
        TabSheetSPEDPisCofins = PageControlFiscal->AddPage(QStringLiteral("SPED Pis/Cofins"));
        TabSheetSPEDPisCofins->SetName(QStringLiteral("TabSheetSPEDPisCofins"));

        QWidget *p = TabSheetSPEDFiscal;
        auto *g = new QGridLayout(p);
        g->addWidget(radio(p, "DBRadioGroupSpedRamo",
                           QStringLiteral("Indicador de Tipo de Atividade"), "emp_sped_ramo",
                           {QStringLiteral("0 - Industrial ou equiparado a industrial"),
                            QStringLiteral("1 - Outros")},
                           {QStringLiteral("0"), QStringLiteral("1")}),
                     0, 0);
        g->addWidget(radio(p, "DBRadioGroupSpedPerfil",
                           QStringLiteral("Perfil de Apres. Definido Pelo Fisco"),
                           "emp_sped_perfil",
                           {QStringLiteral("Perfil A"), QStringLiteral("Perfil B"),
                            QStringLiteral("Perfil C")},
                           {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}),
                     0, 1);
        g->addWidget(radio(p, "DBRadioGroupBenefFiscal", QStringLiteral("Benefício Fiscal"),
                           "emp_tipobeneffiscal",
                           {QStringLiteral("Nenhum"), QStringLiteral("REA - DF"),
                            QStringLiteral("TARE - TO")},
                           {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}),
                     1, 0);
        // Position and stored value part ways at the end of this list: the sixth option has index
        // 5 but stores 9. Code that needs the activity must therefore read the field, not the
        // index, and a new option has to be inserted at the same place in both lists.
        g->addWidget(
            radio(p, "DBRadioGroupTipoAtivid", QStringLiteral("Atividade Preponderante"),
                  "empspedtipoativid",
                  {QStringLiteral("0 - Industrial ou equiparado a industrial"),
                   QStringLiteral("1 - Prestador de serviços"),
                   QStringLiteral("2 - Atividade de comércio"),
                   QStringLiteral("3 - Pessoas jurídicas"),
                   QStringLiteral("4 - Atividade imobiliária"), QStringLiteral("9 - Outros")},
                  {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                   QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("9")}),
            1, 1);
        g->addWidget(rotulo(p, QStringLiteral("CRT")), 2, 0);
        g->addWidget(NovoDBEdit(p, "DBEditCRT", DsEmp, "emp_crt", 1, 40), 2, 1);
        DBEditBenefCod = NovoDBEdit(p, "DBEditBenefCod", DsEmp, "empbenefcod", 5, 80);
        bbBenef = NovoBotaoLista(p, "bbBenef", QStringLiteral("Listagem de Benefícios"));
        EditBenefDes = NovaDescricao(p, "EditBenefDes");
        g->addWidget(rotulo(p, QStringLiteral("Benefício")), 3, 0);
        g->addLayout(LinhaControles({DBEditBenefCod, bbBenef, EditBenefDes}), 3, 1);
        g->setRowStretch(4, 1);

        QWidget *q = TabSheetSPEDPisCofins;
        auto *h = new QGridLayout(q);
        // The stored values on this page start at 1 while positions start at 0, so choosing the
        // first option stores 1.
        h->addWidget(radio(q, "DBRadioGroupApurContrCred",
                           QStringLiteral("Registro C010 - Indicador de Apuração"),
                           "emp_ind_apur_contr_cred",
                           {QStringLiteral("1 - Registros consolidados de NF-e"),
                            QStringLiteral("2 - Registro individualizado de NF-e")},
                           {QStringLiteral("1"), QStringLiteral("2")}),
                     0, 0);
        h->addWidget(radio(q, "DBRadioGroupIncTrib",
                           QStringLiteral("Registro 0110 - Incidência Tributária"),
                           "emp_cod_inc_trib",
                           {QStringLiteral("1 - Regime não-cumulativo"),
                            QStringLiteral("2 - Regime cumulativo"),
                            QStringLiteral("3 - Regimes não-cumulativo e cumulativo")},
                           {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}),
                     0, 1);
        h->addWidget(radio(q, "DBRadioGroupTipoCont", QStringLiteral("Tipo de Contribuição"),
                           "emp_cod_tipo_cont",
                           {QStringLiteral("1 - Alíquota básica"),
                            QStringLiteral("2 - Alíquotas específicas")},
                           {QStringLiteral("1"), QStringLiteral("2")}),
                     1, 0);
        h->addWidget(radio(q, "DBRadioGroupAproCred", QStringLiteral("Apropriação de Crédito"),
                           "emp_ind_apro_cred",
                           {QStringLiteral("1 - Apropriação direta"),
                            QStringLiteral("2 - Rateio proporcional")},
                           {QStringLiteral("1"), QStringLiteral("2")}),
                     1, 1);
        h->setRowStretch(2, 1);
    }

    // Page "Precificação".
    {
        QWidget *p = TabSheetPrecificacao;
        auto *g = new QGridLayout(p);
        int l = 0;
        DBEditPercDespFixa = NovoDBEdit(p, "DBEditPercDespFixa", DsEmp, "emppercdespfixa", 0, 100);
        DBEditPercIRPJ = NovoDBEdit(p, "DBEditPercIRPJ", DsEmp, "emppercirpj", 0, 100);
        DBEditPercCSLL = NovoDBEdit(p, "DBEditPercCSLL", DsEmp, "empperccsll", 0, 100);
        // The handler captures e by value because it runs long after the loop has ended; a
        // captured reference would then point to a variable that no longer exists. The edit's
        // current text goes along with the key, so the filter can judge the key against what is
        // already typed.
        for (TDBEdit *e : {DBEditPercDespFixa, DBEditPercIRPJ, DBEditPercCSLL})
            e->OnKeyPress = [e](QObject *, QChar &key) {
                FiltraTeclaDecimal(key, e->Text(), false, false);
            };
        g->addWidget(rotulo(p, QStringLiteral("% Despesa Fixa")), l, 0);
        g->addWidget(DBEditPercDespFixa, l++, 1);
        g->addWidget(rotulo(p, QStringLiteral("% IRPJ")), l, 0);
        g->addWidget(DBEditPercIRPJ, l++, 1);
        g->addWidget(rotulo(p, QStringLiteral("% CSLL")), l, 0);
        g->addWidget(DBEditPercCSLL, l++, 1);
        g->addWidget(rotulo(p, QStringLiteral("Custo Fixo Mensal")), l, 0);
        g->addWidget(NovoDBEdit(p, "DBEditCustoFixo", DsEmp, "empvlcustofixomensal", 0, 120), l++,
                     1);
        g->addWidget(marca(p, "DBCheckBoxAprovCredPisCofins",
                           QStringLiteral("Aproveita Créd Pis/Cofins"), "empaprovcredpiscofins"),
                     l++, 0, 1, 2);
        g->addWidget(rotulo(p, QStringLiteral("Valor Pago")), l, 0);
        g->addWidget(NovoDBEdit(p, "DBEditVlNimb", DsEmp, "empvlnimb", 0, 120), l++, 1);
        g->addWidget(rotulo(p, QStringLiteral("Faturamento Trimestral")), l, 0);
        g->addWidget(NovoDBEdit(p, "DBEditVlFatTrim", DsEmp, "empvlfattrimestral", 0, 120), l++, 1);
        g->addWidget(rotulo(p, QStringLiteral("Valor Máximo")), l, 0);
        g->addWidget(NovoDBEdit(p, "DBEditVlNimbMax", DsEmp, "empvlnimbmax", 0, 120), l++, 1);
        g->addWidget(rotulo(p, QStringLiteral("Estimativa Próx. Trimestre")), l, 0);
        g->addWidget(NovoDBEdit(p, "DBEditVlEstProx", DsEmp, "empvlestproxtrimestre", 0, 120), l++,
                     1);
        g->setRowStretch(l, 1);
        g->setColumnStretch(2, 1);
    }

    // Opens the screen on the first page, outer and inner. The head office box starts hidden
    // because no company has been read yet; PapelAposRolar and the status handler decide about it
    // from then on.
    PageControl1->SetActivePageIndex(0);
    PageControlFiscal->SetActivePageIndex(0);
    GroupBoxMatriz->SetVisible(false);
}

// Builds the lookup SQL for the head office, restricted to partners that are companies and
// excluding the company being edited, which cannot be its own head office. Type 1 fetches the name
// for one code and type 2 fills the list; with another type, sql keeps the value it came with.
// With company 12 on screen, both statements contain "parcod <> 12", so entering 12 finds nothing.
void TFormEmp::SQLMatriz(QObject *sender, int tipo, QString &sql)
{
    if (sender != DBEditEmpMatriz)
        return;
    // The company's own code is the row's number, never typed text.
    const TField *codigo = QueryPar->Active() && !QueryPar->IsEmpty()
                               ? QueryPar->FindField(QStringLiteral("parcod"))
                               : nullptr;
    // A closed or empty query, a missing field or a null code gives 0, so the SQL stays well
    // formed even before the company has a code. The pointer is tested before it is read.
    const QString c =
        QString::number(codigo && !codigo->IsNull() ? codigo->AsLargeInt() : qint64(0));
    if (tipo == 1)
        sql = QStringLiteral("Select pardes from par      join emp on parcod = :0                "
                             "  and parcod = empparcod                  and parcod <> ") +
              c + QStringLiteral(" Order By pardes");
    else if (tipo == 2)
        sql = QStringLiteral("Select parcod as Codigo,pardes as Descrição        ,parfan as "
                             "Fantasia        ,parcnpjcpf as CNPJ        ,parierg as Inscricao   "
                             "     ,mundes as Municipio        ,munufsigla as UF from par      "
                             "join mun on muncod = parmuncod      join emp on parcod = empparcod "
                             "                 and parcod <> ") +
              c + QStringLiteral(" where cast(parcod as varchar(20)) like :0 Order By pardes");
}

// The edit that asks decides the SQL. The head office goes to SQLMatriz because it joins tables
// and excludes the current company; the others are plain lookups on one table and differ just in
// the names listed below. For an edit that is not listed, sql is left untouched.
void TFormEmp::MontaSQLLookup(QObject *sender, int tipo, QString &sql)
{
    if (sender == DBEditEmpMatriz) {
        SQLMatriz(sender, tipo, sql);
        return;
    }
    struct Lookup
    {
        QObject *edit;
        const char *tabela;
        const char *descricoes;
        const char *chave;
        const char *ordem;
    };
    // The table is local because its first column holds this form's edits. The two municipality
    // edits need a row each, since the match is on the edit and not on the table. The quotes in
    // the benefit aliases are required by the dot in the names.
    const Lookup lookups[] = {
        {DBEditParPaisCod, "pais", "paisdes", "paiscod", "paisdes"},
        {DBEditParMunCod, "mun", "mundes,munufsigla as UF", "muncod", "mundes"},
        {DBEditContMunCod, "mun", "mundes,munufsigla as UF", "muncod", "mundes"},
        {DBEditBenefCod, "benef",
         "benefdes,benefredaliqentrada as \"Aliq.Entrada\",benefredaliqsaida as \"Aliq.Saida\"",
         "benefcod", "benefdes"},
        {DBEditRegTribCod, "regtrib", "regtribdes,regtribtipo as Tipo", "regtribcod", "regtribdes"},
    };
    for (const Lookup &l : lookups) {
        if (sender != l.edit)
            continue;
        // Latin-1 is enough because these names are plain ASCII; an accented alias would need
        // fromUtf8, as the accountant labels do.
        SQLLookupTabela(tipo, sql, QString::fromLatin1(l.tabela), QString::fromLatin1(l.descricoes),
                        QString::fromLatin1(l.chave), QString::fromLatin1(l.ordem));
        return;
    }
}

// Adds a company step to the saving: the callback receives the code and creates the company's
// series. It is only stored here and runs when the saving calls it. It captures nothing, so it
// does not depend on the form's state at that time.
void TFormEmp::CompletaGravacao(TGravacaoParceiro &g)
{
    g.PapelNovo = [](qint64 codigo) { CriaSeriesEmpresa(codigo); };
}

// Fills the starting values of a new emp row. The code is copied from QueryPar, so the par row
// must already carry it: with parcod 57, empparcod becomes 57, and this equality is what joins the
// two rows. A new company starts as a branch (F).
void TFormEmp::PapelNovoRegistro(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("empparcod"))
        .SetValue(QueryPar->FieldByName(QStringLiteral("parcod")).Value());
    dataSet.FieldByName(QStringLiteral("empsta")).SetAsString(QStringLiteral("F"));
    // The description edits are not bound to a field, so without this they would go on showing the
    // texts of the company viewed before.
    for (TEdit *e : {EditMunDes, EditMunUF, EditPaisDes, EditMatrizDes, EditRegTribDes,
                     EditContMunDes, EditContMunUF, EditBenefDes})
        e->SetText(QString());
}

void TFormEmp::PapelAntesDePostar(TDataSet &dataSet)
{
    // A head office has no head office of its own.
    if (dataSet.FieldByName(QStringLiteral("empsta")).AsString() == QLatin1String("M"))
        dataSet.FieldByName(QStringLiteral("empmatrizempparcod")).Clear();
    // Comes after the head office is cleared, so the statements are prepared from the row as it
    // will be posted. If M was chosen while head office 5 was still filled in, the field is
    // already null at this point.
    MontaComandosGravacao(DsEmp, QStringLiteral("emp"), Variant(QStringLiteral("empparcod")));
}

// Brings the rest of the screen into line with the emp row that has become current: first the par
// row with the same code, then the unbound descriptions, and last the visibility of the head
// office box.
void TFormEmp::PapelAposRolar(TDataSet &dataSet)
{
    const Variant codigo = CodigoPapel(dataSet);
    ReabreParceiro(QueryPar, codigo);
    // The eight columns fill the eight edits by position, so a new description must be added at
    // the same place in both lists. Each text comes from its own subquery: a missing code leaves
    // that column null without losing the row, as an inner join would. In the head office
    // subquery, parcod means the inner par, while empmatrizempparcod comes from the outer emp.
    CarregaControlesSQL(
        QStringLiteral(
            "Select (select mundes from mun where muncod = parmuncod),            (select "
            "munufsigla from mun where muncod = parmuncod),        (select paisdes from pais "
            "where paiscod = parpaiscod),         (select mundes from mun where muncod = "
            "emp_cont_muncod),            (select munufsigla from mun where muncod = "
            "emp_cont_muncod),        (select regtribdes from regtrib where regtribcod = "
            "empregtribcod),        (select pardes from par where parcod = empmatrizempparcod),  "
            "      (select benefdes from benef where benefcod = empbenefcod) from par      join "
            "emp on empparcod = parcod where parcod = :0"),
        codigo,
        {EditMunDes, EditMunUF, EditPaisDes, EditContMunDes, EditContMunUF, EditRegTribDes,
         EditMatrizDes, EditBenefDes});
    // The empty test comes first so that the status is read only when there is a row. The stored
    // field is used here, whereas the click handler goes by the option selected on screen.
    GroupBoxMatriz->SetVisible(!dataSet.IsEmpty() &&
                               dataSet.FieldByName(QStringLiteral("empsta")).AsString() ==
                                   QLatin1String("F"));
}

// On insert or edit the head office box is set again from the radio group, so its visibility
// agrees with the selected status when typing begins. In other states it stays as PapelAposRolar
// left it.
void TFormEmp::PapelMudouEstado()
{
    AtualizaBotoes();
    if (QueryEmp->State() == dsInsert || QueryEmp->State() == dsEdit)
        DBRadioGroupStatusClick(DBRadioGroupStatus);
}

// Index 1 is Filial in the list given in MontaTela. Matriz, or no selection at all, hides the box;
// the code inside it is not cleared here but in PapelAntesDePostar, so switching to Matriz and
// back before saving keeps it.
void TFormEmp::DBRadioGroupStatusClick(QObject *)
{
    GroupBoxMatriz->SetVisible(DBRadioGroupStatus->ItemIndex() == 1);
}
