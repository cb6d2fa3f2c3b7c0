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

enum PaginaEmp { pgEmpresa = 0, pgContador = 1, pgFiscal = 2, pgPrecificacao = 3 };

// The rows that keep a company in use, checked before its row is deleted.
const QList<TVerificacaoExclusao> &VerificacoesExclusaoEmpresa()
{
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

TFormEmp::TFormEmp(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormEmp"));
    SetCaption(QStringLiteral("Manutenção de Empresas"));
    SetKeyPreview(true);
    resize(760, 560);

    CriaCampos();

    TConfiguracaoCadastro c;
    c.Fonte = DsEmp;
    c.Titulo = QStringLiteral("EMPRESA [v22.10.03.02]");
    c.ContextoAjuda = AjudaEmpresa;
    c.LigaCodigo = false; // the party's after-scroll shows the code
    c.CampoChave = QStringLiteral("empparcod");
    c.ObjetoExclusao = QStringLiteral("a Empresa");
    c.VerificacoesExclusao = VerificacoesExclusaoEmpresa();
    c.SQLBusca = QStringLiteral("select empparcod,pardes as Descrição,parcnpjcpf as CNPJ from "
                                "emp,par where (empparcod=parcod) and (pardes like :0) order by "
                                "pardes");
    c.TituloListagem = QStringLiteral("Empresas");
    c.SQLListagem = QStringLiteral("select empparcod,pardes as Descrição from emp,par where "
                                   "empparcod=parcod order by pardes");
    new TControladorCadastro(this, c);

    MontaTela();
    Cadastro()->DefinePaginas(PageControl1);

    const TSQLLookupEvent sql = [this](QObject *s, int tipo, QString &texto) {
        MontaSQLLookup(s, tipo, texto);
    };
    TCriadorLookup::Create(DBEditParPaisCod, {EditPaisDes}, bbPais, sql);
    TCriadorLookup::Create(DBEditEmpMatriz, {EditMatrizDes}, bbMatriz, sql);
    TCriadorLookup::Create(DBEditParMunCod, {EditMunDes, EditMunUF}, bbMun, sql);
    TCriadorLookup::Create(DBEditBenefCod, {EditBenefDes}, bbBenef, sql);
    TCriadorLookup::Create(DBEditContMunCod, {EditContMunDes, EditContMunUF}, bbContMun, sql);
    TCriadorLookup::Create(DBEditRegTribCod, {EditRegTribDes}, bbRegTrib, sql);

    tbNovo->OnClick = {this, &TFormEmp::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormEmp::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormEmp::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormEmp::tbExcluirClick};

    QueryPar->BeforePost = {this, [this](TDataSet &d) { QueryParBeforePost(d); }};
    QueryPar->AfterScroll = {this, [this](TDataSet &d) { QueryParAfterScroll(d); }};
    QueryPar->AfterCancel = {this, [this](TDataSet &d) { QueryParAfterCancel(d); }};
    LigaDocumentoParceiro(this, QueryPar, DsPar, QueryEmp, DBEditParCNPJCPF);
    QueryEmp->OnNewRecord = {this, [this](TDataSet &d) { QueryEmpNewRecord(d); }};
    QueryEmp->BeforePost = {this, [this](TDataSet &d) { QueryEmpBeforePost(d); }};
    QueryEmp->AfterScroll = {this, [this](TDataSet &d) { QueryEmpAfterScroll(d); }};
    QueryEmp->AfterCancel = {this, [this](TDataSet &d) { QueryEmpAfterCancel(d); }};
    QueryEmp->AfterDelete = {this, [this](TDataSet &d) {
                                 AplicaExclusaoCadastro(*DsEmp, d, [this] { AtualizaBotoes(); });
                             }};
    DsEmp->OnStateChange = {this, [this](QObject *s) { DsEmpStateChange(s); }};
    DBRadioGroupStatus->OnClick = {this, &TFormEmp::DBRadioGroupStatusClick};
    LigaLinksParceiro(this, DBEditParEmail, DBEditParWWW);

    QueryPar->Params()[0].SetAsInteger(0);
    QueryPar->Open();
}

TFormEmp::~TFormEmp() = default;

void TFormEmp::CriaCampos()
{
    QueryPar = NovaQueryCadastro(this, QStringLiteral("QueryPar"),
                                 QStringLiteral("select * from par where parcod = :0"));
    auto par = [this](const char *nome, TFieldType tipo, int tamanho,
                      const QString &rotulo) -> TField & {
        return NovoCampo(QueryPar, nome, tipo, tamanho, rotulo, pgEmpresa);
    };
    par("parcod", ftInteger, 0, QStringLiteral("Código"))
        .SetDisplayFormat(QStringLiteral("00000000"));
    par("pardes", ftString, 80, QStringLiteral("Razão Social")).SetRequired(true);
    par("parfan", ftString, 80, QStringLiteral("Nome Fantasia")).SetRequired(true);
    par("parcnpjcpf", ftString, 18, QStringLiteral("C.N.P.J.")).SetRequired(true);
    par("parierg", ftString, 20, QStringLiteral("Inscrição Estadual")).SetRequired(true);
    par("pariest", ftString, 20, QStringLiteral("I.E. Subst. Tributário"));
    par("parim", ftString, 254, QStringLiteral("Inscrição Municipal"));
    par("par_inscr_produtor", ftString, 50, QStringLiteral("Inscr. Produtor"));
    par("parrua", ftString, 60, QStringLiteral("Endereço"));
    par("parbai", ftString, 60, QStringLiteral("Bairro"));
    par("parcep", ftString, 10, QStringLiteral("C.E.P"))
        .SetEditMask(QStringLiteral("99.999\\-999;1;_"));
    par("parmuncod", ftInteger, 0, QStringLiteral("Município")).SetRequired(true);
    par("parpaiscod", ftInteger, 0, QStringLiteral("País"));
    par("pardddfone", ftString, 3, QStringLiteral("DDD Fone"));
    par("parfone", ftString, 15, QStringLiteral("Fone"));
    par("pardddfax", ftString, 3, QStringLiteral("DDD Fax"));
    par("parfax", ftString, 15, QStringLiteral("Fax"));
    par("pardddcel", ftString, 3, QStringLiteral("DDD Celular"));
    par("parcel", ftString, 15, QStringLiteral("Celular"));
    par("paremail", ftString, 50, QStringLiteral("e-mail"));
    par("parwww", ftString, 50, QStringLiteral("www"));
    par("parrg", ftString, 254, QStringLiteral("RG"));
    par("parrgorg", ftString, 254, QStringLiteral("Orgao.Emi"));
    par("parrguf", ftString, 254, QStringLiteral("UF de emi."));
    par("parrgdemi", ftDate, 0, QStringLiteral("Dt. Emissão"));
    par("pardcad", ftDate, 0, QStringLiteral("Data de Cadastro"));
    par("pardua", ftDate, 0, QStringLiteral("Data da Ultima Alteração"));
    par("parsit", ftString, 1, QStringLiteral("Situação"));
    DsPar = ConcluiQueryCadastro(this, QueryPar, USPar, QStringLiteral("USPar"),
                                 QStringLiteral("DsPar"));

    QueryEmp = NovaQueryCadastro(this, QStringLiteral("QueryEmp"),
                                 QStringLiteral("select * from emp where empparcod = :0"));
    auto emp = [this](const char *nome, TFieldType tipo, int tamanho, const QString &rotulo,
                      int pagina) -> TField & {
        return NovoCampo(QueryEmp, nome, tipo, tamanho, rotulo, pagina);
    };
    emp("empparcod", ftInteger, 0, QStringLiteral("Código"), pgEmpresa);
    emp("empsta", ftString, 1, QStringLiteral("Status"), pgEmpresa);
    emp("empmatrizempparcod", ftInteger, 0, QStringLiteral("Matriz"), pgEmpresa);
    emp("empcontdes", ftString, 80, QStringLiteral("Escritório de Contabilidade"), pgEmpresa);
    emp("empcontcrc", ftString, 20, QStringLiteral("CRC"), pgEmpresa);
    emp("empconttel", ftString, 20, QStringLiteral("Telefone"), pgEmpresa);
    emp("empregtribcod", ftInteger, 0, QStringLiteral("Regime de Tributação"), pgEmpresa);
    emp("empdestacaripistdevolforn", ftString, 1, QStringLiteral("Destaca IPI e ST"), pgEmpresa);
    emp("emp_cont_nome", ftString, 80, QStringLiteral("Nome"), pgContador);
    emp("emp_cont_cnpj", ftString, 18, QStringLiteral("CNPJ"), pgContador);
    emp("emp_cont_cpf", ftString, 14, QStringLiteral("CPF"), pgContador);
    emp("emp_cont_crc", ftString, 20, QStringLiteral("CRC"), pgContador);
    emp("emp_cont_ie", ftString, 20, QStringLiteral("Inscrição Estadual"), pgContador);
    emp("emp_cont_cep", ftString, 10, QStringLiteral("CEP"), pgContador);
    emp("emp_cont_rua", ftString, 80, QStringLiteral("Endereço"), pgContador);
    emp("emp_cont_bairro", ftString, 60, QStringLiteral("Bairro"), pgContador);
    emp("emp_cont_fone", ftString, 15, QStringLiteral("Fone"), pgContador);
    emp("emp_cont_fax", ftString, 15, QStringLiteral("Fax"), pgContador);
    emp("emp_cont_email", ftString, 254, QStringLiteral("e-mail"), pgContador);
    emp("emp_cont_muncod", ftInteger, 0, QStringLiteral("Município"), pgContador);
    emp("emp_cont_uf", ftString, 2, QStringLiteral("UF"), pgContador);
    emp("emp_sped_ramo", ftString, 1, QStringLiteral("Indicador de Tipo de Atividade"), pgFiscal);
    emp("emp_sped_perfil", ftString, 1, QStringLiteral("Perfil de Apres. Definido Pelo Fisco"),
        pgFiscal);
    emp("emp_tipobeneffiscal", ftString, 1, QStringLiteral("Benefício Fiscal"), pgFiscal);
    emp("emp_ind_apur_contr_cred", ftString, 1, QStringLiteral("Registro C010"), pgFiscal);
    emp("emp_cod_inc_trib", ftString, 1, QStringLiteral("Incidência Tributária"), pgFiscal);
    emp("emp_cod_tipo_cont", ftString, 1, QStringLiteral("Tipo de Contribuição"), pgFiscal);
    emp("emp_ind_apro_cred", ftString, 1, QStringLiteral("Apropriação de Crédito"), pgFiscal);
    emp("empspedtipoativid", ftString, 1, QStringLiteral("Atividade Preponderante"), pgFiscal);
    emp("emp_crt", ftString, 1, QStringLiteral("CRT"), pgFiscal);
    emp("empbenefcod", ftInteger, 0, QStringLiteral("Benefício"), pgFiscal);
    emp("emppercdespfixa", ftFloat, 0, QStringLiteral("% Despesa Fixa"), pgPrecificacao);
    emp("emppercirpj", ftFloat, 0, QStringLiteral("% IRPJ"), pgPrecificacao);
    emp("empperccsll", ftFloat, 0, QStringLiteral("% CSLL"), pgPrecificacao);
    emp("empvlcustofixomensal", ftFloat, 0, QStringLiteral("Custo Fixo Mensal"), pgPrecificacao);
    emp("empaprovcredpiscofins", ftString, 1, QStringLiteral("Aproveita Créd Pis/Cofins"),
        pgPrecificacao);
    emp("empvlnimb", ftFloat, 0, QStringLiteral("Valor Pago"), pgPrecificacao);
    emp("empvlfattrimestral", ftFloat, 0, QStringLiteral("Faturamento Trimestral"), pgPrecificacao);
    emp("empvlnimbmax", ftFloat, 0, QStringLiteral("Valor Máximo"), pgPrecificacao);
    emp("empvlestproxtrimestre", ftFloat, 0, QStringLiteral("Estimativa Próx. Trimestre"),
        pgPrecificacao);
    DsEmp = ConcluiQueryCadastro(
        this, QueryEmp, UsEmp, QStringLiteral("UsEmp"), QStringLiteral("DsEmp"),
        QStringLiteral("delete from emp where empparcod = :OLD_empparcod"));
}

void TFormEmp::MontaTela()
{
    auto *coluna = new QVBoxLayout(Cliente());
    coluna->addWidget(PanelCodigo);

    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    coluna->addWidget(PageControl1, 1);
    TabSheetEmpresa = PageControl1->AddPage(QStringLiteral("Empresa"));
    TabSheetEmpresa->SetName(QStringLiteral("TabSheetEmpresa"));
    TabSheetContador = PageControl1->AddPage(QStringLiteral("Contador"));
    TabSheetContador->SetName(QStringLiteral("TabSheetContador"));
    TabSheetDadosFiscais = PageControl1->AddPage(QStringLiteral("Dados Fiscais"));
    TabSheetDadosFiscais->SetName(QStringLiteral("TabSheetDadosFiscais"));
    TabSheetPrecificacao = PageControl1->AddPage(QStringLiteral("Precificação"));
    TabSheetPrecificacao->SetName(QStringLiteral("TabSheetPrecificacao"));

    auto rotulo = [](QWidget *pai, const QString &texto) { return new TLabel(texto, pai); };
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
        int l = 0;
        DBEditParDes = NovoDBEdit(p, "DBEditParDes", DsPar, "pardes", 80);
        DBEditParDes->SetCharCase(ecUpperCase);
        g->addWidget(rotulo(p, QStringLiteral("Razão Social")), l, 0);
        g->addWidget(DBEditParDes, l++, 1, 1, 3);
        DBEditParFan = NovoDBEdit(p, "DBEditParFan", DsPar, "parfan", 80);
        DBEditParFan->SetCharCase(ecUpperCase);
        g->addWidget(rotulo(p, QStringLiteral("Nome Fantasia")), l, 0);
        g->addWidget(DBEditParFan, l++, 1, 1, 3);
        DBEditParCNPJCPF = NovoDBEdit(p, "DBEditParCNPJCPF", DsPar, "parcnpjcpf", 18, 160);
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
        DBEditParMunCod = NovoDBEdit(p, "DBEditParMunCod", DsPar, "parmuncod", 7, 80);
        bbMun = NovoBotaoLista(p, "bbMun", QStringLiteral("Listagem de Municípios"));
        EditMunDes = NovaDescricao(p, "EditMunDes");
        EditMunUF = NovaDescricao(p, "EditMunUF");
        EditMunUF->setMaximumWidth(40);
        g->addWidget(rotulo(p, QStringLiteral("Município")), l, 0);
        g->addLayout(LinhaControles({DBEditParMunCod, bbMun, EditMunDes, EditMunUF}), l++, 1, 1, 3);
        DBEditParPaisCod = NovoDBEdit(p, "DBEditParPaisCod", DsPar, "parpaiscod", 5, 80);
        bbPais = NovoBotaoLista(p, "bbPais", QStringLiteral("Listagem de Países"));
        EditPaisDes = NovaDescricao(p, "EditPaisDes");
        g->addWidget(rotulo(p, QStringLiteral("País")), l, 0);
        g->addLayout(LinhaControles({DBEditParPaisCod, bbPais, EditPaisDes}), l++, 1, 1, 3);
        DBEditParFone = NovoDBEdit(p, "DBEditParFone", DsPar, "parfone", 15, 140);
        DBEditParFax = NovoDBEdit(p, "DBEditParFax", DsPar, "parfax", 15, 140);
        g->addWidget(rotulo(p, QStringLiteral("Fone")), l, 0);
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

        DBRadioGroupStatus = radio(p, "DBRadioGroupStatus", QStringLiteral("Status"), "empsta",
                                   {QStringLiteral("Matriz"), QStringLiteral("Filial")},
                                   {QStringLiteral("M"), QStringLiteral("F")});
        DBRadioGroupStatus->SetColumns(2);
        GroupBoxMatriz = new TGroupBox(p);
        GroupBoxMatriz->SetName(QStringLiteral("GroupBoxMatriz"));
        GroupBoxMatriz->SetCaption(QStringLiteral("Matriz"));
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
        struct Campo
        {
            const char *nome;
            const char *campo;
            const char *rotulo;
            int maximo;
        };
        const Campo campos[] = {
            {"DBEditContNome", "emp_cont_nome", "Nome", 80},
            {"DBEditContCNPJ", "emp_cont_cnpj", "CNPJ", 18},
            {"DBEditContCPF", "emp_cont_cpf", "CPF", 14},
            {"DBEditContCRC", "emp_cont_crc", "CRC", 20},
            {"DBEditContIE", "emp_cont_ie", "Inscrição Estadual", 20},
            {"DBEditContCEP", "emp_cont_cep", "CEP", 10},
            {"DBEditContRua", "emp_cont_rua", "Endereço", 80},
            {"DBEditContBairro", "emp_cont_bairro", "Bairro", 60},
            {"DBEditContFone", "emp_cont_fone", "Fone", 15},
            {"DBEditContFax", "emp_cont_fax", "Fax", 15},
            {"DBEditContEmail", "emp_cont_email", "e-mail", 254},
        };
        for (const Campo &c : campos) {
            g->addWidget(rotulo(p, QString::fromUtf8(c.rotulo)), l, 0);
            g->addWidget(NovoDBEdit(p, c.nome, DsEmp, c.campo, c.maximo), l++, 1);
        }
        DBEditContMunCod = NovoDBEdit(p, "DBEditContMunCod", DsEmp, "emp_cont_muncod", 7, 80);
        bbContMun = NovoBotaoLista(p, "bbContMun", QStringLiteral("Listagem de Municípios"));
        EditContMunDes = NovaDescricao(p, "EditContMunDes");
        EditContMunUF = NovaDescricao(p, "EditContMunUF");
        EditContMunUF->setMaximumWidth(40);
        g->addWidget(rotulo(p, QStringLiteral("Município")), l, 0);
        g->addLayout(LinhaControles({DBEditContMunCod, bbContMun, EditContMunDes, EditContMunUF}),
                     l++, 1);
        g->addWidget(rotulo(p, QStringLiteral("UF")), l, 0);
        g->addWidget(NovoDBEdit(p, "DBEditContUF", DsEmp, "emp_cont_uf", 2, 40), l++, 1);
        g->setRowStretch(l, 1);
        g->setColumnStretch(1, 1);
    }

    // Page "Dados Fiscais" with its two inner pages.
    {
        auto *v = new QVBoxLayout(TabSheetDadosFiscais);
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

    PageControl1->SetActivePageIndex(0);
    PageControlFiscal->SetActivePageIndex(0);
    GroupBoxMatriz->SetVisible(false);
}

void TFormEmp::SQLMatriz(QObject *sender, int tipo, QString &sql)
{
    if (sender != DBEditEmpMatriz)
        return;
    // The company's own code is the row's number, never typed text.
    const TField *codigo = QueryPar->Active() && !QueryPar->IsEmpty()
                               ? QueryPar->FindField(QStringLiteral("parcod"))
                               : nullptr;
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
        SQLLookupTabela(tipo, sql, QString::fromLatin1(l.tabela), QString::fromLatin1(l.descricoes),
                        QString::fromLatin1(l.chave), QString::fromLatin1(l.ordem));
        return;
    }
}

void TFormEmp::AtualizaBotoes()
{
    Cadastro()->AtualizaToolbar();
    const bool editando = EditandoOuInserindo(QueryEmp);
    for (TSpeedButton *b : {bbPais, bbMatriz, bbMun, bbBenef, bbContMun, bbRegTrib})
        b->SetEnabled(editando);
}

void TFormEmp::tbNovoClick(QObject *)
{
    if (!QueryEmp->Active())
        QueryEmp->Open();
    QueryPar->Insert();
    QueryEmp->Insert();
    // A new party: the document focused without its mask, code 0, active.
    TField &documento = QueryPar->FieldByName(QStringLiteral("parcnpjcpf"));
    documento.SetEditMask(QString());
    QueryPar->FieldByName(QStringLiteral("parcod")).SetAsInteger(0);
    QueryPar->FieldByName(QStringLiteral("parsit")).SetAsString(QStringLiteral("A"));
    PageControl1->SetActivePage(TabSheetEmpresa);
    DBEditParCNPJCPF->SetFocus();
}

void TFormEmp::tbAlterarClick(QObject *)
{
    AlteraParceiroEPapel(QueryPar, QueryEmp);
}

void TFormEmp::tbGravarClick(QObject *)
{
    TGravacaoParceiro g;
    g.Parceiro = QueryPar;
    g.Papel = QueryEmp;
    g.CampoCodigoPapel = QStringLiteral("empparcod");
    g.SQLLookup = [this](QObject *s, int tipo, QString &texto) { MontaSQLLookup(s, tipo, texto); };
    // A new company gets its series in the transaction that writes it.
    g.PapelNovo = [](qint64 codigo) { CriaSeriesEmpresa(codigo); };
    g.AposGravar = [this] { AtualizaBotoes(); };
    g.Paginas = PageControl1;
    GravaParceiroComPapel(this, g);
}

void TFormEmp::tbExcluirClick(QObject *)
{
    ExcluiPapelParceiro(this, QueryPar);
}

void TFormEmp::QueryParBeforePost(TDataSet &dataSet)
{
    PreparaGravacaoParceiro(dataSet, DsPar, [this] {
        if (EditandoOuInserindo(QueryEmp))
            QueryEmp->Post();
    });
}

void TFormEmp::QueryParAfterScroll(TDataSet &dataSet)
{
    AplicaMascaraCPFCNPJ(dataSet.FieldByName(QStringLiteral("parcnpjcpf")));
    MostraCodigoPainel(this, &dataSet);
}

void TFormEmp::QueryParAfterCancel(TDataSet &)
{
    CancelaEdicao(QueryEmp);
}

void TFormEmp::QueryEmpNewRecord(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("empparcod"))
        .SetValue(QueryPar->FieldByName(QStringLiteral("parcod")).Value());
    dataSet.FieldByName(QStringLiteral("empsta")).SetAsString(QStringLiteral("F"));
    for (TEdit *e : {EditMunDes, EditMunUF, EditPaisDes, EditMatrizDes, EditRegTribDes,
                     EditContMunDes, EditContMunUF, EditBenefDes})
        e->SetText(QString());
}

void TFormEmp::QueryEmpBeforePost(TDataSet &dataSet)
{
    // A head office has no head office of its own.
    if (dataSet.FieldByName(QStringLiteral("empsta")).AsString() == QLatin1String("M"))
        dataSet.FieldByName(QStringLiteral("empmatrizempparcod")).Clear();
    MontaComandosGravacao(DsEmp, QStringLiteral("emp"), Variant(QStringLiteral("empparcod")));
}

void TFormEmp::QueryEmpAfterScroll(TDataSet &dataSet)
{
    const Variant codigo =
        dataSet.IsEmpty() ? Variant(0) : dataSet.FieldByName(QStringLiteral("empparcod")).Value();
    ReabreParceiro(QueryPar, codigo);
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
    GroupBoxMatriz->SetVisible(!dataSet.IsEmpty() &&
                               dataSet.FieldByName(QStringLiteral("empsta")).AsString() ==
                                   QLatin1String("F"));
}

void TFormEmp::QueryEmpAfterCancel(TDataSet &dataSet)
{
    AposCancelarPapel(this, dataSet, QueryPar);
    AtualizaBotoes();
}

void TFormEmp::DsEmpStateChange(QObject *)
{
    AtualizaBotoes();
    if (QueryEmp->State() == dsInsert || QueryEmp->State() == dsEdit)
        DBRadioGroupStatusClick(DBRadioGroupStatus);
}

void TFormEmp::DBRadioGroupStatusClick(QObject *)
{
    GroupBoxMatriz->SetVisible(DBRadioGroupStatus->ItemIndex() == 1);
}
