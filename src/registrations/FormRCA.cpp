/*
 * Builds and runs the screen that keeps a sales representative as two rows sharing one code: the
 * person in par (QueryPar) and the role in rca (QueryRCA). The constructor declares the fields,
 * builds the controls on them and then wires lookups and handlers, an order that matters because
 * each stage uses what the one before created. After a move to another record, PapelAposRolar
 * loads the descriptions, the date and the debit/credit panel, which are not bound to fields, and
 * reopens the partner. On saving, CompletaGravacao brings the chosen date into the record and
 * PapelAntesDePostar prepares the SQL and checks the margin.
 */
#include "registrations/FormRCA.h"
#include "registrations/CodigoParceiro.h"
#include "registrations/MontagemTela.h"
#include "registrations/TelaPapelParceiro.h"

#include "core/controls/BaloesHint.h"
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
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "core/system/Arquivos.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Documentos.h"
#include "core/validation/Excecoes.h"
#include "core/validation/ValidacaoParceiro.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/Strings.h"
#include "platform/ui/ToolBar.h"
#include "registrations/FormRCARelatorios.h"
#include "shell/MenuDispatcher.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer goes back to null by itself when the form is destroyed, so test it before use.
QPointer<TFormRCA> FormRCA;

namespace {

constexpr int AjudaRCA = 58;

// The values follow the order in which MontaTela adds the tabs, and CriaCampos tags the fields
// with them. A tab inserted before another means renumbering here.
enum PaginaRCA { pgRCA = 0, pgDadosGerenciais = 1 };

// The debit/credit groups: the caption and the prefix of their four columns.
struct GrupoDebCred
{
    const char *titulo;
    // Joined with a suffix in MontaTela to give a result column of f_calc_debcred: "dc_pv" with
    // "_vltab" makes "dc_pv_vltab".
    const char *prefixo;
    // Caption of the second box on the right of the panel, which repeats the group's "_vldebcred"
    // value.
    const char *resumo;
};
// The order here is the order of the rows on the panel. The five groups take grid rows 1 to 5 and
// the final boxes go on from row 6, while the limit, date and bonus sit at fixed rows 7 to 9 on
// the left; two more groups would reach row 7 and collide with them.
const GrupoDebCred gruposDebCred[] = {
    {"Pedido", "dc_pv", "Déb/Créd Pedido"},
    {"Faturado", "dc_fat", "Déb/Créd Faturado"},
    {"Devolvido", "dc_devol", "Déb/Créd Devolvido"},
    {"Bonificação", "dc_bonif", "Déb/Créd Bonifição"},
    {"Troca", "dc_troca", "Déb/Créd Troca"},
};
// The four boxes after the groups.
struct CaixaDebCred
{
    // Object name of the box. MontaTela finds "EditSaldo" again by this text, so a new name here
    // has to be repeated there, or the EditSaldo pointer stays null and AtualizaDebitoCredito,
    // which uses it unchecked, breaks.
    const char *nome;
    // Column of f_calc_debcred that fills the box, used whole, with no suffix added.
    const char *coluna;
    const char *titulo;
};
const CaixaDebCred caixasFinais[] = {
    {"EditSaldo", "dc_saldo", "Saldo"},
    {"EditDCCCorrente", "dc_vlextra", "Déb/Créd C.Corrente"},
    {"EditDCBonusPV", "dc_bonus_pv_vl", "Déb/Créd Bonus PV"},
    {"EditDCBonusNF", "dc_bonus_nf_vl", "Déb/Créd Bonus NF"},
};

} // namespace

TFormRCA::TFormRCA(QWidget *parent) : TFormPapelParceiro(parent)
{
    setObjectName(QStringLiteral("FormRCA"));
    SetCaption(QStringLiteral("Manutenção de Vendedores / RCAs"));
    SetKeyPreview(true);
    resize(900, 640);

    // Has to come first: DefinePapel takes the QueryRCA and DsRCA made here, and MontaTela binds
    // its edits to the data sources.
    CriaCampos();
    DefinePapel(QueryRCA, DsRCA, QStringLiteral("rcaparcod"));

    TConfiguracaoCadastro c =
        ConfiguracaoPapel(QStringLiteral("VENDEDOR/RCA [v26.08.06.01]"), AjudaRCA);
    c.DicaListagem = QStringLiteral("Listagem de Representantes Comerciais de Venda");
    new TControladorCadastro(this, c);

    MontaTela();
    // Each entry ties a code edit to the boxes that show its description and to its list button,
    // so it can run only after MontaTela has created them. The town has two boxes, name and state,
    // in the column order of its query in MontaSQLLookup. The closing lambda switches the date
    // picker with the editing state of QueryPar, because the picker is not bound to a field.
    LigaPapel({{DBEditParMunCod, {EditMunDes, EditMunUF}, bbMun},
               {DBEditBanCod, {EditBanDes}, bbBan},
               {DBEditCRCod, {EditCRDes}, bbCR},
               {DBEditLPCod, {EditLPDes}, bbLP},
               {DBEditSupCod, {EditSupDes}, bbSup},
               {DBEditEmpCod, {EditEmpDes}, bbEmp}},
              TabSheetRCA,
              [this] { DateTimePickerDebCred->SetEnabled(EditandoOuInserindo(QueryPar)); });
    tbBuscar->OnClick = {this, &TFormRCA::tbBuscarClick};
    tbListagem->OnClick = {this, &TFormRCA::tbListagemClick};
    tbExportar = AdicionaBotao(ToolBar1, QStringLiteral("tbExportar"), QStringLiteral("Exportar"),
                               QStringLiteral("Exportar a relação de RCAs"), 8);
    tbExportar->OnClick = {this, [this](QObject *) { Relatorios->ExportaRelacao(); }};
    // While edited, a change of the limit, the date or the bonus refreshes the panel.
    for (const char *campo : {"rcadclimite", "rca_debcred_perc_bonus"})
        QueryRCA->FieldByName(QString::fromLatin1(campo)).OnChange = {
            this, [this](TField &) {
                // Outside an edit the handler does nothing; the panel is then refreshed by
                // PapelAposRolar when the record changes.
                if (EditandoOuInserindo(QueryRCA))
                    AtualizaDebitoCredito();
            }};
    DateTimePickerDebCred->OnChange = {this, [this](QObject *) {
                                           if (EditandoOuInserindo(QueryRCA))
                                               AtualizaDebitoCredito();
                                       }};

    // The same source of today's date as in PapelAposRolar, so the picker starts with the default
    // that a record without a date also shows.
    const QDate hoje = DataHoraServidor().date();
    DateTimePickerDebCred->SetDate(hoje);
    DateTimePickerDebCred->SetEnabled(false);
    LigaLinksParceiro(this, findChild<TDBEdit *>(QStringLiteral("DBEditParEmail")),
                      findChild<TDBEdit *>(QStringLiteral("DBEditParWWW")));
    CriaBaloesHint(this);

    // Opens the partner query with code 0 as the last step, when fields, controls and handlers are
    // in place.
    QueryPar->Params()[0].SetAsInteger(0);
    QueryPar->Open();
}

TFormRCA::~TFormRCA() = default;

// Declares both datasets before any control exists. The field lists give name, type, size and
// label, where the size counts for the strings and is 0 for numbers and dates, and they are split
// by the page the fields belong to.
void TFormRCA::CriaCampos()
{
    NovaQueryParceiro(pgRCA);
    CamposPessoaParceiro(QStringLiteral("C.P.F./C.N.P.J."));
    // Goes between NovaQueryParceiro and ConcluiQueryParceiro because the partner's field list is
    // still open there; this flag is a column of par, not of rca.
    NovosCampos(QueryPar, pgRCA, {{"parusaexportsorvani", ftString, 1, "Usa Export. Sorvani"}});
    ConcluiQueryParceiro();

    // Selects the columns of rca alone; the join with par adds no columns but drops an rca row
    // that has no partner.
    QueryRCA = NovaQueryCadastro(this, QStringLiteral("QueryRCA"),
                                 QStringLiteral("select rca.* from rca join par on parcod = "
                                                "rcaparcod where rcaparcod = :0"));
    NovosCampos(QueryRCA, pgRCA,
                {{"rcaparcod", ftInteger, 0, "Código"},
                 {"rcapis", ftString, 20, "PIS"},
                 {"rcafili", ftString, 80, "Filiação"},
                 {"rcadnasc", ftDate, 0, "Dt.Nasc"},
                 {"rcabancod", ftInteger, 0, "Banco"},
                 {"rcaag", ftString, 10, "Agência"},
                 {"rca_agdv", ftString, 1, "DV"},
                 {"rcacc", ftString, 10, "Conta Corrente"},
                 {"rca_ccdv", ftString, 1, "DV"},
                 {"rcapix", ftString, 60, "PIX"},
                 {"rcacodcont", ftString, 20, "Cód.Contábil"},
                 {"rcacodhistcont", ftString, 20, "Cód.Histórico Contábil"},
                 {"rcaseqcont", ftString, 20, "Seq.Contábil"},
                 {"rcaobs1", ftString, 254, "Observação"},
                 {"rcaobs2", ftString, 254, "Observação"},
                 {"rcaobs3", ftString, 254, "Observação"}});
    NovosCampos(QueryRCA, pgDadosGerenciais,
                {{"rcadclimite", ftFloat, 0, "Limite Especial"},
                 {"rca_d_debcred", ftDateTime, 0, "Dt.Definição"},
                 {"rcausadebcred", ftString, 1, "Usa Débito/Crédito"},
                 {"rca_usa_bonif_troca_dc", ftString, 1, "Usa Bonificação / Troca"},
                 {"rca_debcred_perc_bonus", ftFloat, 0, "Bonus para PV/NF positivados (%)"},
                 {"rcasupparcod", ftInteger, 0, "Supervisor", true},
                 {"rcamargempedido", ftFloat, 0, "Margem do Pedido (%)"},
                 {"rcacrcod", ftInteger, 0, "Categoria de comissão", true},
                 {"rcalpcod", ftInteger, 0, "Livro"},
                 {"rca_fv_empparcod", ftInteger, 0, "Empresa", true},
                 {"rcaav", ftString, 1, "Usa Força de Vendas"},
                 {"rca_usa_roterizacao", ftString, 1, "Usa Roterização"},
                 {"rcaplat", ftInteger, 0, "Plataforma Utilizada"},
                 {"rca_tipo_comissao", ftString, 1, "Tipo de Comissão", true}});
    NovosCampos(QueryRCA, pgRCA,
                {{"rcalim", ftFloat, 0, "Limite"},
                 {"rca_cva_id", ftInteger, 0, ""},
                 {"rca_cv_id", ftInteger, 0, ""},
                 {"rca_debcred", ftFloat, 0, ""}});
    // Gives the delete command; the commands for saving are prepared in PapelAntesDePostar. The
    // OLD_ prefix asks for the key as it was before any change, so the row deleted is the stored
    // one. The statement removes the role from rca and leaves the person's row in par.
    DsRCA = ConcluiQueryCadastro(
        this, QueryRCA, UsRCA, QStringLiteral("UsRCA"), QStringLiteral("DsRCA"),
        QStringLiteral("delete from rca where rcaparcod = :OLD_rcaparcod"));
}

// Creates the controls in three blocks: the name above the pages, the RCA page and the management
// page. Edits on DsPar write to the person and edits on DsRCA to the role, so the data source
// given to each one decides which table receives the value.
void TFormRCA::MontaTela()
{
    QVBoxLayout *coluna = CriaColuna();

    auto rotulo = [](QWidget *pai, const QString &texto) { return new TLabel(texto, pai); };
    // Binds to DsRCA, so it suits flags of the role alone; the Sorvani flag belongs to par and is
    // therefore created directly on DsPar.
    auto marca = [this](QWidget *pai, const char *nome, const QString &titulo, const char *campo) {
        return NovoDBCheck(pai, nome, DsRCA, campo, titulo);
    };

    // Name, nickname and code above the pages.
    auto *topo = new QGridLayout;
    CriaNomeEApelido(Cliente());
    topo->addWidget(rotulo(Cliente(), QStringLiteral("Descrição")), 0, 0);
    topo->addWidget(DBEditParDes, 0, 1);
    topo->addWidget(rotulo(Cliente(), QStringLiteral("Apelido")), 0, 2);
    topo->addWidget(DBEditParFan, 0, 3);
    coluna->addLayout(topo);

    CriaPaginas(coluna);
    TabSheetRCA = NovaPagina(QStringLiteral("RCA"), QStringLiteral("TabSheetRCA"));
    TabSheetDadosGerenciais =
        NovaPagina(QStringLiteral("Dados Gerenciais"), QStringLiteral("TabSheetDadosGerenciais"));

    // Page "RCA".
    {
        QWidget *p = TabSheetRCA;
        auto *g = new QGridLayout(p);
        // The current grid row. The last control of a row passes l++, so those before it share the
        // row: the C.P.F./C.N.P.J. goes to row 0, the RG box to row 1, and the address and
        // district together to row 2.
        int l = 0;
        DBEditParCNPJCPF = NovoDBEdit(p, "DBEditParCNPJCPF", DsPar, "parcnpjcpf", 18, 160);
        g->addWidget(rotulo(p, QStringLiteral("C.P.F./C.N.P.J.")), l, 0);
        g->addWidget(DBEditParCNPJCPF, l++, 1);
        auto *grupoRG = new TGroupBox(p);
        grupoRG->SetName(QStringLiteral("GroupBoxRG"));
        grupoRG->SetCaption(QStringLiteral("Dados RG "));
        DBEditParRG = NovoDBEdit(grupoRG, "DBEditParRG", DsPar, "parrg", 20, 140);
        DBEditParRG->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
        grupoRG->setLayout(
            LinhaControles({rotulo(grupoRG, QStringLiteral("RG")), DBEditParRG,
                            rotulo(grupoRG, QStringLiteral("Orgao.Emi")),
                            NovoDBEdit(grupoRG, "DBEditParRGOrg", DsPar, "parrgorg", 20, 80),
                            rotulo(grupoRG, QStringLiteral("UF de emi.")),
                            NovoDBEdit(grupoRG, "DBEditParRGUF", DsPar, "parrguf", 2, 40),
                            rotulo(grupoRG, QStringLiteral("Dt. Emissão")),
                            NovoDBEdit(grupoRG, "DBEditParRGDEmi", DsPar, "parrgdemi", 10, 100)}));
        g->addWidget(grupoRG, l++, 0, 1, 4);
        g->addWidget(rotulo(p, QStringLiteral("Endereço")), l, 0);
        g->addWidget(NovoDBEdit(p, "DBEditParRua", DsPar, "parrua", 60), l, 1);
        g->addWidget(rotulo(p, QStringLiteral("Bairro")), l, 2);
        g->addWidget(NovoDBEdit(p, "DBEditParBai", DsPar, "parbai", 60), l++, 3);
        g->addWidget(rotulo(p, QStringLiteral("C.E.P")), l, 0);
        g->addWidget(NovoDBEdit(p, "DBEditParCEP", DsPar, "parcep", 10, 110), l++, 1);
        LinhaMunicipio(p, g, l, QStringLiteral("Cidade"), "DBEditParMunCod", DsPar, "parmuncod",
                       QString(), 3, DBEditParMunCod, bbMun, EditMunDes, EditMunUF);
        // Captures by reference and is therefore fit for use within this block alone. The key
        // handler inside captures nothing, so it can outlive the block along with the edit.
        auto ddd = [&](const char *nome, const char *campo) {
            TDBEdit *e = NovoDBEdit(p, nome, DsPar, campo, 3, 40);
            e->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
            return e;
        };
        g->addWidget(rotulo(p, QStringLiteral("Fone")), l, 0);
        g->addLayout(LinhaControles({ddd("DBEditParDDDFone", "pardddfone"),
                                     NovoDBEdit(p, "DBEditParFone", DsPar, "parfone", 15, 130)}),
                     l, 1);
        g->addWidget(rotulo(p, QStringLiteral("Fax")), l, 2);
        g->addLayout(LinhaControles({ddd("DBEditParDDDFax", "pardddfax"),
                                     NovoDBEdit(p, "DBEditParFax", DsPar, "parfax", 15, 130)}),
                     l++, 3);
        g->addWidget(rotulo(p, QStringLiteral("Celular")), l, 0);
        g->addLayout(LinhaControles({ddd("DBEditParDDDCel", "pardddcel"),
                                     NovoDBEdit(p, "DBEditParCel", DsPar, "parcel", 15, 130)}),
                     l, 1);
        g->addWidget(rotulo(p, QStringLiteral("e-mail")), l, 2);
        g->addWidget(NovoDBEdit(p, "DBEditParEmail", DsPar, "paremail", 50), l++, 3);
        g->addWidget(rotulo(p, QStringLiteral("www")), l, 2);
        g->addWidget(NovoDBEdit(p, "DBEditParWWW", DsPar, "parwww", 50), l++, 3);
        g->addWidget(rotulo(p, QStringLiteral("PIS")), l, 0);
        g->addWidget(NovoDBEdit(p, "DBEditPIS", DsRCA, "rcapis", 20, 160), l, 1);
        g->addWidget(rotulo(p, QStringLiteral("Filiação")), l, 2);
        g->addWidget(NovoDBEdit(p, "DBEditFili", DsRCA, "rcafili", 80), l++, 3);
        DBEditBanCod = NovoDBEdit(p, "DBEditBanCod", DsRCA, "rcabancod", 5, 60);
        bbBan = NovoBotaoLista(p, "bbBan", QStringLiteral("Listagem de Bancos"));
        EditBanDes = NovaDescricao(p, "EditBanDes");
        g->addWidget(rotulo(p, QStringLiteral("Banco")), l, 0);
        g->addLayout(LinhaControles({DBEditBanCod, bbBan, EditBanDes}), l, 1);
        g->addWidget(rotulo(p, QStringLiteral("Agência / Conta Corrente")), l, 2);
        g->addLayout(LinhaControles({NovoDBEdit(p, "DBEditAg", DsRCA, "rcaag", 10, 80),
                                     NovoDBEdit(p, "DBEditAgDV", DsRCA, "rca_agdv", 1, 25),
                                     NovoDBEdit(p, "DBEditCC", DsRCA, "rcacc", 10, 100),
                                     NovoDBEdit(p, "DBEditCCDV", DsRCA, "rca_ccdv", 1, 25)}),
                     l++, 3);
        g->addWidget(rotulo(p, QStringLiteral("PIX")), l, 0);
        g->addWidget(NovoDBEdit(p, "DBEditPIX", DsRCA, "rcapix", 60), l, 1);
        g->addWidget(rotulo(p, QStringLiteral("Dt.Nasc")), l, 2);
        g->addWidget(NovoDBEdit(p, "DBEditDNasc", DsRCA, "rcadnasc", 10, 100), l++, 3);
        auto *integracao = new TGroupBox(p);
        integracao->SetName(QStringLiteral("GroupBoxIntegracao"));
        integracao->SetCaption(QStringLiteral("Integração Sorvani"));
        integracao->setLayout(LinhaControles(
            {rotulo(integracao, QStringLiteral("Cód.Contábil")),
             NovoDBEdit(integracao, "DBEditCodCont", DsRCA, "rcacodcont", 20, 100),
             rotulo(integracao, QStringLiteral("Cód.Histórico Contábil")),
             NovoDBEdit(integracao, "DBEditCodHistCont", DsRCA, "rcacodhistcont", 20, 100),
             rotulo(integracao, QStringLiteral("Seq.Contábil")),
             NovoDBEdit(integracao, "DBEditSeqCont", DsRCA, "rcaseqcont", 20, 100)}));
        g->addWidget(integracao, l++, 0, 1, 4);
        TDBRadioGroup *situacao = NovaSituacaoParceiro(p, DsPar);
        TDBCheckBox *sorvani =
            NovoDBCheck(p, "DBCheckBoxExportSorvani", DsPar, "parusaexportsorvani",
                        QStringLiteral("Usa Export. Sorvani"));
        g->addWidget(situacao, l, 0, 1, 2);
        g->addWidget(sorvani, l++, 2, 1, 2);
        auto *obs = new TGroupBox(p);
        obs->SetName(QStringLiteral("GroupBoxObs"));
        obs->SetCaption(QStringLiteral("Observação"));
        auto *v = new QVBoxLayout(obs);
        v->addWidget(NovoDBEdit(obs, "DBEditObs1", DsRCA, "rcaobs1", 254));
        v->addWidget(NovoDBEdit(obs, "DBEditObs2", DsRCA, "rcaobs2", 254));
        v->addWidget(NovoDBEdit(obs, "DBEditObs3", DsRCA, "rcaobs3", 254));
        g->addWidget(obs, l++, 0, 1, 4);
        g->addWidget(rotulo(p, QStringLiteral("Data de Cadastro")), l, 0);
        TDBEdit *cadastro = NovoDBEdit(p, "DBEditParDCad", DsPar, "pardcad", 10, 100);
        cadastro->SetReadOnly(true);
        g->addWidget(cadastro, l, 1);
        g->addWidget(rotulo(p, QStringLiteral("Data da Ultima Alteração")), l, 2);
        g->addWidget(NovoDBEdit(p, "DBEditParDUA", DsPar, "pardua", 10, 100), l++, 3);
        // After the last l++, l is the first row with nothing in it. Giving that row the stretch
        // sends the spare height below the fields instead of spreading them apart.
        g->setRowStretch(l, 1);
        // Columns 1 and 3 hold the controls and share the spare width; columns 0 and 2 hold labels
        // and keep their own size.
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
    }

    // Page "Dados Gerenciais": the debit/credit panel above the management fields.
    {
        QWidget *p = TabSheetDadosGerenciais;
        auto *v = new QVBoxLayout(p);
        auto *painel = new TGroupBox(p);
        painel->SetName(QStringLiteral("GroupBoxDebCred"));
        painel->SetCaption(QStringLiteral("Débito/Crédito"));
        auto *g = new QGridLayout(painel);
        const QStringList cabecalho{QStringLiteral("Vlr Tab."), QStringLiteral("Vlr Ven."),
                                    QStringLiteral("R$ Déb/Créd"), QStringLiteral("% Déb/Créd")};
        for (int i = 0; i < cabecalho.size(); ++i)
            g->addWidget(rotulo(painel, cabecalho[i]), 0, i + 1);
        // Creates a box and files it in CaixasDebCred under its column name, which is how
        // AtualizaDebitoCredito finds the value for it. A group's "_vldebcred" column is filed
        // twice, once in its row and once as the summary: Editdc_pv_vldebcred and
        // EditResumodc_pv_vldebcred share the key dc_pv_vldebcred. Both can be filled only if the
        // container keeps several boxes under one key.
        auto caixa = [this, painel](const QString &nome, const QString &coluna) {
            TEdit *e = CriaEditDescricao(painel, nome);
            e->SetAlignment(taRightJustify);
            e->setMaximumWidth(110);
            CaixasDebCred.insert(coluna, e);
            return e;
        };
        // Runs parallel to cabecalho: "_vltab" stands under "Vlr Tab.", "_vl" under "Vlr Ven.",
        // and so on. A change of order in one list needs the same change in the other, and the
        // loop below counts four.
        const char *sufixos[] = {"_vltab", "_vl", "_vldebcred", "_percdebcred"};
        int l = 1;
        for (const GrupoDebCred &grupo : gruposDebCred) {
            g->addWidget(rotulo(painel, QString::fromUtf8(grupo.titulo)), l, 0);
            for (int i = 0; i < 4; ++i) {
                // For the first group and i = 0 this gives "dc_pv_vltab", shown in the box named
                // "Editdc_pv_vltab" at row 1, column 1.
                const QString colunaDC =
                    QString::fromLatin1(grupo.prefixo) + QString::fromLatin1(sufixos[i]);
                g->addWidget(caixa(QStringLiteral("Edit") + colunaDC, colunaDC), l, i + 1);
            }
            g->addWidget(rotulo(painel, QString::fromUtf8(grupo.resumo)), l, 5);
            // l++ stands in the last call of the row, so the four boxes, the summary caption and
            // the summary box stay on one line.
            const QString colunaResumo =
                QString::fromLatin1(grupo.prefixo) + QStringLiteral("_vldebcred");
            g->addWidget(caixa(QStringLiteral("EditResumo") + colunaResumo, colunaResumo), l++, 6);
        }
        // l is 6 here after the five groups, so the four boxes fill rows 6 to 9 under the
        // summaries, in columns 5 and 6.
        for (const CaixaDebCred &c : caixasFinais) {
            g->addWidget(rotulo(painel, QString::fromUtf8(c.titulo)), l, 5);
            g->addWidget(caixa(QString::fromLatin1(c.nome), QString::fromLatin1(c.coluna)), l++, 6);
        }
        // Picks out of the boxes just made the one whose colour changes with its sign. The search
        // goes by object name, and the name comes from caixasFinais.
        EditSaldo = findChild<TEdit *>(QStringLiteral("EditSaldo"));
        DBEditLimiteEspecial =
            NovoDBEdit(painel, "DBEditLimiteEspecial", DsRCA, "rcadclimite", 0, 110);
        // Not bound to a field: PapelAposRolar loads the date from rca_d_debcred, and
        // CompletaGravacao puts it back before saving.
        DateTimePickerDebCred = new TDateTimePicker(painel);
        DateTimePickerDebCred->SetName(QStringLiteral("DateTimePickerDebCred"));
        DBEditPercBonus =
            NovoDBEdit(painel, "DBEditPercBonus", DsRCA, "rca_debcred_perc_bonus", 0, 80);
        DBCheckBoxUsaDebCred = marca(painel, "DBCheckBoxUsaDebCred",
                                     QStringLiteral("Usa Débito/Crédito"), "rcausadebcred");
        DBCheckBoxUsaBonifTroca =
            marca(painel, "DBCheckBoxUsaBonifTroca", QStringLiteral("Usa Bonificação / Troca"),
                  "rca_usa_bonif_troca_dc");
        // Fixed rows, beside the final boxes. The left columns are free from row 6 on, since the
        // groups end at row 5.
        g->addWidget(rotulo(painel, QStringLiteral("Limite Especial")), 7, 0);
        g->addWidget(DBEditLimiteEspecial, 7, 1);
        g->addWidget(rotulo(painel, QStringLiteral("Dt.Definição")), 8, 0);
        g->addWidget(DateTimePickerDebCred, 8, 1);
        g->addWidget(rotulo(painel, QStringLiteral("Bonus para PV/NF positivados (%)")), 9, 0);
        g->addWidget(DBEditPercBonus, 9, 1);
        g->addWidget(DBCheckBoxUsaDebCred, 7, 2, 1, 2);
        g->addWidget(DBCheckBoxUsaBonifTroca, 8, 2, 1, 2);
        v->addWidget(painel);

        auto *h = new QGridLayout;
        // Counts the rows of this grid as l does on the first page.
        int m = 0;
        DBEditSupCod = NovoDBEdit(p, "DBEditSupCod", DsRCA, "rcasupparcod", 9, 80);
        bbSup = NovoBotaoLista(p, "bbSup", QStringLiteral("Listagem de Supervisores"));
        EditSupDes = NovaDescricao(p, "EditSupDes");
        h->addWidget(rotulo(p, QStringLiteral("Supervisor")), m, 0);
        h->addLayout(LinhaControles({DBEditSupCod, bbSup, EditSupDes}), m++, 1);
        DBEditMargem = NovoDBEdit(p, "DBEditMargem", DsRCA, "rcamargempedido", 0, 80);
        // Filters keys against the text already typed. The range of 0 to 100 is not checked here
        // but in PapelAntesDePostar.
        DBEditMargem->OnKeyPress = [this](QObject *, QChar &key) {
            FiltraTeclaDecimal(key, DBEditMargem->Text(), false, false);
        };
        h->addWidget(rotulo(p, QStringLiteral("Margem do Pedido (%)")), m, 0);
        h->addWidget(DBEditMargem, m++, 1, Qt::AlignLeft);
        DBEditCRCod = NovoDBEdit(p, "DBEditCRCod", DsRCA, "rcacrcod", 5, 80);
        bbCR = NovoBotaoLista(p, "bbCR", QStringLiteral("Listagem de Categorias de Comissão"));
        EditCRDes = NovaDescricao(p, "EditCRDes");
        h->addWidget(rotulo(p, QStringLiteral("Categoria de comissão")), m, 0);
        h->addLayout(LinhaControles({DBEditCRCod, bbCR, EditCRDes}), m++, 1);
        DBEditLPCod = NovoDBEdit(p, "DBEditLPCod", DsRCA, "rcalpcod", 5, 80);
        bbLP = NovoBotaoLista(p, "bbLP", QStringLiteral("Listagem de Livros de Preço"));
        EditLPDes = NovaDescricao(p, "EditLPDes");
        h->addWidget(rotulo(p, QStringLiteral("Livro")), m, 0);
        h->addLayout(LinhaControles({DBEditLPCod, bbLP, EditLPDes}), m++, 1);
        DBEditEmpCod = NovoDBEdit(p, "DBEditEmpCod", DsRCA, "rca_fv_empparcod", 9, 80);
        bbEmp = NovoBotaoLista(p, "bbEmp", QStringLiteral("Listagem de Empresas"));
        EditEmpDes = NovaDescricao(p, "EditEmpDes");
        h->addWidget(rotulo(p, QStringLiteral("Empresa")), m, 0);
        h->addLayout(LinhaControles({DBEditEmpCod, bbEmp, EditEmpDes}), m++, 1);
        auto *fv = new TGroupBox(p);
        fv->SetName(QStringLiteral("GroupBoxFV"));
        fv->SetCaption(QStringLiteral("Força de Vendas"));
        DBCheckBoxUsaFV =
            marca(fv, "DBCheckBoxUsaFV", QStringLiteral("Usa Força de Vendas"), "rcaav");
        DBCheckBoxUsaRoterizacao = marca(fv, "DBCheckBoxUsaRoterizacao",
                                         QStringLiteral("Usa Roterização"), "rca_usa_roterizacao");
        fv->setLayout(LinhaControles({DBCheckBoxUsaFV, DBCheckBoxUsaRoterizacao,
                                      rotulo(fv, QStringLiteral("Plataforma Utilizada")),
                                      NovoDBEdit(fv, "DBEditPlat", DsRCA, "rcaplat", 1, 40)}));
        h->addWidget(fv, m++, 0, 1, 2);
        h->setColumnStretch(1, 1);
        v->addLayout(h);
        v->addStretch(1);
    }

    // Comes after the controls of the form. The export button and MontaSQLLookup both pass work on
    // to this object.
    Relatorios = new TFormRCARelatorios(this);
    PageControl1->SetActivePageIndex(0);
}

// Supplies the SQL for a lookup edit: tipo 1 reads the description for a typed code, tipo 2 lists
// the entries whose description matches a pattern. For another tipo, or a sender that is not in
// the table, sql is left as it came in.
void TFormRCA::MontaSQLLookup(QObject *sender, int tipo, QString &sql)
{
    if (tipo != 1 && tipo != 2)
        return;
    // The reports object is asked first; when it answers true it has dealt with the sender, and
    // the table below is not searched.
    if (Relatorios && Relatorios->MontaSQLLookup(sender, tipo, sql))
        return;
    struct Lookup
    {
        QObject *edit;
        const char *codigo;
        const char *listagem;
    };
    // Rebuilt on each call because it holds the edits of this form instance. The tipo 1 query
    // returns one column per description box wired in LigaPapel, two for the town and one for the
    // others. Supervisors and companies are partners too, so their queries join supervisor or emp,
    // and the code of a partner without that role finds no row.
    const Lookup lookups[] = {
        {DBEditParMunCod, "select mundes, munufsigla from mun where muncod = :0",
         "select muncod as Código, mundes as Descrição, munufsigla as UF from mun where mundes "
         "like :0 order by mundes"},
        {DBEditBanCod, "select bandes from ban where bancod = :0",
         "select bancod as Código, bandes as Descrição from ban where bandes like :0 order by "
         "bandes"},
        {DBEditCRCod, "select crdes from cr where crcod = :0",
         "select crcod as Código, crdes as Descrição from cr where crdes like :0 order by crdes"},
        {DBEditLPCod, "select lpdes from lp where lpcod = :0",
         "select lpcod as Código, lpdes as Descrição from lp where lpdes like :0 order by lpdes"},
        {DBEditSupCod,
         "select pardes from supervisor join par on parcod = sup_parcod where sup_parcod = :0",
         "select sup_parcod as Código, pardes as Supervisor from supervisor join par on parcod = "
         "sup_parcod where pardes like :0 order by pardes"},
        {DBEditEmpCod, "select pardes from emp join par on parcod = empparcod where empparcod = :0",
         "select empparcod as Código, pardes as Empresa from emp join par on parcod = empparcod "
         "where pardes like :0 order by pardes"},
    };
    for (const Lookup &l : lookups)
        if (sender == l.edit) {
            // The literals hold accented aliases such as "Código", so they are converted as UTF-8;
            // fromLatin1 would garble them.
            sql = QString::fromUtf8(tipo == 1 ? l.codigo : l.listagem);
            return;
        }
}

// Returns 0 when the query is closed or has no record, so callers can take 0 as "no
// representative" without looking at the dataset.
int TFormRCA::CodigoRCA() const
{
    if (!QueryRCA->Active() || QueryRCA->IsEmpty())
        return 0;
    return QueryRCA->FieldByName(QStringLiteral("rcaparcod")).AsInteger();
}

// The name is kept with the partner, so both queries are tested: with no role record, or with
// QueryPar closed or empty, the result is an empty string.
QString TFormRCA::NomeRCA() const
{
    if (CodigoRCA() == 0 || !QueryPar->Active() || QueryPar->IsEmpty())
        return QString();
    return QueryPar->FieldByName(QStringLiteral("pardes")).AsString();
}

// Returns the mobile number (parcel), not the landline in parfone, under the same conditions as
// NomeRCA.
QString TFormRCA::FoneRCA() const
{
    if (CodigoRCA() == 0 || !QueryPar->Active() || QueryPar->IsEmpty())
        return QString();
    return QueryPar->FieldByName(QStringLiteral("parcel")).AsString();
}

// Recalculates the panel in the database for the current record. It first puts zero in the boxes
// and black on the balance, then leaves at the first condition that fails, so an early return
// shows zeros and not the figures of the representative seen before.
void TFormRCA::AtualizaDebitoCredito()
{
    for (TEdit *e : std::as_const(CaixasDebCred))
        e->SetText(FormataValor(0));
    EditSaldo->Font().SetColor(clBlack);
    if (!QueryRCA->Active() || QueryRCA->IsEmpty())
        return;
    const int rca = QueryRCA->FieldByName(QStringLiteral("rcaparcod")).AsInteger();
    // The panel is worked out only for a saved-style positive code whose rcausadebcred is "S"; a
    // null or "N" flag leaves the zeros.
    if (rca <= 0 ||
        QueryRCA->FieldByName(QStringLiteral("rcausadebcred")).AsString() != QLatin1String("S"))
        return;
    TQuery q(&dbvux());
    // :1 appears twice in the text, as an argument of the function and in the where clause, but it
    // is one parameter and is set once below.
    q.SQL().SetText(QStringLiteral("select * from f_calc_debcred(:0, :1, null, null, null) "
                                   "where dc_rca_cod = :1"));
    q.Params()[0].SetAsInteger(Sessao.CodigoEmpresa);
    q.Params()[1].SetAsInteger(rca);
    q.Open();
    if (q.IsEmpty())
        return;
    // The key of a box is its column name. FindField gives null for a column the function does not
    // return, and that box then keeps its zero.
    for (auto i = CaixasDebCred.cbegin(); i != CaixasDebCred.cend(); ++i)
        if (TField *campo = q.FindField(i.key()))
            i.value()->SetText(FormataValor(campo->AsFloat()));
    // A balance of exactly zero stays black; red starts below zero.
    EditSaldo->Font().SetColor(q.FieldByName(QStringLiteral("dc_saldo")).AsFloat() < 0 ? clRed
                                                                                       : clBlack);
}

// Adds a step that runs before the save and copies the picker's date into rca_d_debcred, since no
// bound control does it.
void TFormRCA::CompletaGravacao(TGravacaoParceiro &g)
{
    g.AntesDeGravar = [this] {
        // A field takes a value only in edit or insert state. When the user changed nothing but
        // partner data, QueryRCA may still be browsing, so it is put into edit first.
        if (!EditandoOuInserindo(QueryRCA))
            QueryRCA->Edit();
        // The column is a date and time while the picker gives a day, so midnight is written: 5
        // March is stored as 5 March 00:00.
        QueryRCA->FieldByName(QStringLiteral("rca_d_debcred"))
            .SetAsDateTime(QDateTime(DateTimePickerDebCred->Date(), QTime(0, 0)));
        return true;
    };
}

// Refuses the deletion while clients still point to the representative, as main or as alternative,
// and asks for confirmation otherwise. It does nothing while a record is being edited or inserted,
// because the state must be dsBrowse.
void TFormRCA::tbExcluirClick(QObject *)
{
    if (!QueryRCA->Active() || QueryRCA->IsEmpty() || QueryRCA->State() != dsBrowse)
        return;
    const Variant codigo = QueryRCA->FieldByName(QStringLiteral("rcaparcod")).Value();
    // Collects the outcome of both checks, so the method can leave after the loop instead of at
    // the first link.
    bool vinculado = false;
    const struct
    {
        const char *sql;
        const char *mensagem;
    } verificacoes[] = {
        {"select cliparcod from cli where clircaparcod = :0 limit 1",
         "Exclusão Rejeitada. RCA está vinculado a clientes como RCA principal!"},
        {"select clircacliparcod from clirca where clircarcaparcod = :0 limit 1",
         "Exclusão Rejeitada. RCA está vinculado a clientes como RCA alternativo!"},
    };
    // Both checks run: each link found is told.
    for (const auto &v : verificacoes)
        if (!AbreConsultaSQL(QString::fromLatin1(v.sql), codigo)->IsEmpty()) {
            MostraMensagem(QString::fromUtf8(v.mensagem), MENS_INFORMACAO);
            vinculado = true;
        }
    if (vinculado)
        return;
    // Acts through DsRCA, whose delete command was set in CriaCampos; the name is passed for the
    // question to the user.
    ExcluiComConfirmacao(DsRCA, NomeRCA(), QStringLiteral("o Representante Comercial de Venda"));
}

// Searches by name and brings rows with the same parsit together, sorted by name within them. The
// last two lists go in pairs: clRed belongs to the parsit value "I", so another colour needs its
// value at the same position.
void TFormRCA::tbBuscarClick(QObject *)
{
    PesquisaRegistroCores(
        QStringLiteral("select rcaparcod, pardes as nome, parfan as apelido, parcnpjcpf as CPF, "
                       "parsit from rca join par on parcod = rcaparcod where pardes like :0 "
                       "order by parsit, pardes"),
        DsRCA, QStringLiteral("parsit"), false, true,
        QueryPar->FindField(QStringLiteral("parcnpjcpf")), {clRed}, {QStringLiteral("I")});
}

void TFormRCA::tbListagemClick(QObject *)
{
    AbrirTelaPorMenuForm(QStringLiteral("formrelrca"));
}

// Fills a new role record. The code is copied from the partner, so QueryPar must already hold the
// record with its parcod when this runs; without it the two rows would not share a key.
void TFormRCA::PapelNovoRegistro(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("rcaparcod"))
        .SetValue(QueryPar->FieldByName(QStringLiteral("parcod")).Value());
    // MontaTela creates no control for this field, so its starting value has to be set in code.
    dataSet.FieldByName(QStringLiteral("rca_tipo_comissao")).SetAsString(QStringLiteral("P"));
    // Takes over what the two boxes show at this moment, written as "S" or "N", so neither flag
    // starts as null.
    dataSet.FieldByName(QStringLiteral("rcaav"))
        .SetAsString(DBCheckBoxUsaFV->Checked() ? QStringLiteral("S") : QStringLiteral("N"));
    dataSet.FieldByName(QStringLiteral("rca_usa_roterizacao"))
        .SetAsString(DBCheckBoxUsaRoterizacao->Checked() ? QStringLiteral("S")
                                                         : QStringLiteral("N"));
    // These boxes are plain edits and would go on showing the descriptions of the previous record
    // beside the new one.
    for (TEdit *e :
         {EditMunDes, EditMunUF, EditBanDes, EditSupDes, EditCRDes, EditLPDes, EditEmpDes})
        e->SetText(QString());
}

// Runs before the role record is written: it prepares the save commands for table rca with
// rcaparcod as key, then checks the margin. An exception here stops the record from being posted.
void TFormRCA::PapelAntesDePostar(TDataSet &dataSet)
{
    MontaComandosGravacao(DsRCA, QStringLiteral("rca"), Variant(QStringLiteral("rcaparcod")));
    TField &margem = dataSet.FieldByName(QStringLiteral("rcamargempedido"));
    // An empty margin is accepted. Both ends of the range pass as well: 0 and 100 are saved, while
    // -0.5 and 100.5 raise the exception, which carries the field concerned.
    if (!margem.IsNull() && (margem.AsFloat() < 0 || margem.AsFloat() > 100))
        throw TExcecaoDataSet(QStringLiteral("A porcentam de margem de pedido deve ser maior do "
                                             "que zero e menor do que cem."),
                              true, &margem);
}

// Brings everything that is not bound to a field into line with the current record, and then the
// partner query too.
void TFormRCA::PapelAposRolar(TDataSet &dataSet)
{
    const Variant codigo = CodigoPapel(dataSet);
    // One query loads seven descriptions. Its columns are matched to the controls by position, so
    // both lists must keep the same order: commission category, bank, supervisor, town, state,
    // price book, company. As each is a subselect, a code that is null or unknown gives an empty
    // value without losing the row.
    CarregaControlesSQL(
        QStringLiteral(
            "select (select crdes from cr where crcod = rcacrcod), (select bandes from ban where "
            "bancod = rcabancod), (select s.pardes from par s where s.parcod = rcasupparcod), "
            "(select mundes from mun where muncod = p.parmuncod), (select munufsigla from mun "
            "where muncod = p.parmuncod), (select lpdes from lp where lpcod = rcalpcod), (select "
            "e.pardes from par e where e.parcod = rca_fv_empparcod) from rca join par p on "
            "p.parcod = rcaparcod where rcaparcod = :0"),
        codigo, {EditCRDes, EditBanDes, EditSupDes, EditMunDes, EditMunUF, EditLPDes, EditEmpDes});
    const TField &data = dataSet.FieldByName(QStringLiteral("rca_d_debcred"));
    // IsEmpty is tested before the date is read; with no record, or a record without a date, the
    // picker falls back to today.
    DateTimePickerDebCred->SetDate(dataSet.IsEmpty() || data.IsNull() ? DataHoraServidor().date()
                                                                      : data.AsDateTime().date());
    // Reads the code from QueryRCA, not from QueryPar, so it can run before the partner is
    // reopened.
    AtualizaDebitoCredito();
    // Uses the same code as the descriptions, which keeps person and role on the same
    // representative.
    ReabreParceiro(QueryPar, codigo);
}

void TFormRCA::PapelCancelado(TDataSet &dataSet)
{
    // Cancelling restores the fields, but the description boxes, the date picker and the panel may
    // still show what was chosen during the edit, so they are loaded again.
    PapelAposRolar(dataSet);
}
