/*
 * Edits a client as two cached rows, par for the party and cli for the client, joined by one code.
 * The party leads: inserting, editing, cancelling or posting it takes the client row along, while
 * scrolling the client reopens the party and reloads the rest of the screen. Posting only checks
 * and queues; Grava then opens one transaction that writes par, gives cli its real code, and adds
 * the log, lists, stock marks and free texts. AtualizaControles decides what is usable, and a mark
 * set before editing keeps two users off the same client.
 */
#include "registrations/FormCli.h"
#include "registrations/CodigoParceiro.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/Exportacao.h"
#include "core/printing/RelatorioJasper.h"
#include "core/system/Arquivos.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "core/validation/Documentos.h"
#include "core/validation/Excecoes.h"
#include "core/validation/InscricaoEstadual.h"
#include "core/validation/ValidacaoParceiro.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/BuscadorEndereco.h"
#include "registrations/ListasCliente.h"
#include "registrations/MontagemTela.h"
#include "registrations/PaineisListasCliente.h"
#include "registrations/RegistroEmEdicao.h"
#include "shell/CadastroParceiro.h"
#include "shell/DMComp.h"
#include "shell/Login.h"
#include "shell/MenuDispatcher.h"
#include "shell/ModeloPrivAcaoUsuario.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cfenv>
#include <cmath>
#include <utility>

QPointer<TFormCli> FormCli;

namespace {

// QueryCliBeforePost puts this into the block note of a newly inserted client, in place of
// whatever the edit held.
const QString BloqueioInicial = QStringLiteral("CLIENTE NAO ANALISADO PELO CREDITO");

// The four free texts as last loaded or saved, for the program run.
struct TTextosLivres
{
    QString RefEnt;
    QString RefCob;
    QString BloqObs;
    QString Obs;
};
// One copy serves the whole program, whichever form instance asks. It is the text
// GravaTextosLivres compares with, so it has to be reloaded whenever another client is shown; a
// stale copy would make that comparison judge one client by another's texts.
TTextosLivres &TextosLivres()
{
    static TTextosLivres textos;
    return textos;
}

// A persistent field: label, required, the page a failed check switches to.
struct TCampo
{
    const char *Coluna;
    TFieldType Tipo;
    int Tamanho;
    const char *Rotulo;
    bool Obrigatorio;
    // The tab's position in the order MontaTela creates them: 0 Cliente, 1 Endereços, 2 Outros
    // Endereços, 3 Dados da Carteira, 4 Dados Gerenciais. It travels in the field's tag, so moving
    // a tab means changing these numbers as well.
    int Pagina;
};

// Only columns that need a label, a required flag or a format are declared. Others shown on the
// screen, such as parim or parrg, come with the "select *". parcod is not required because a new
// party still holds 0 when the required fields are checked; its code is drawn after that.
const TCampo CamposPar[] = {
    {"parcod", ftInteger, 0, "Código", false, 0},
    {"pardes", ftString, 80, "Razão / Nome", true, 0},
    {"parfan", ftString, 80, "Nome Fantasia", true, 0},
    {"parcnpjcpf", ftString, 18, "C.N.P.J./C.P.F.", true, 0},
    {"parierg", ftString, 20, "Inscr.Estadual", true, 0},
    {"parrua", ftString, 60, "Endereço", true, 0},
    {"parnro", ftString, 10, "Número", false, 0},
    {"parbai", ftString, 60, "Bairro", true, 0},
    {"parmuncod", ftInteger, 0, "Município", true, 0},
    {"parcep", ftString, 10, "CEP", true, 0},
    {"pardddfone", ftString, 10, "DDD", true, 0},
    {"parfone", ftString, 15, "Fone", true, 0},
    {"parpaiscod", ftInteger, 0, "País", true, 0},
};

// cliparcod is optional here for the same reason as parcod: GravaTransacao fills in the real code
// after the row has been posted. cliparcodm is optional as well because the rule depends on
// clista, and QueryParBeforePost applies it.
const TCampo CamposCli[] = {
    {"cliparcod", ftInteger, 0, "Código", false, 0},
    {"clista", ftString, 1, "Status", true, 0},
    {"cliparcodm", ftInteger, 0, "Matriz", false, 0},
    {"cliracod", ftInteger, 0, "Ramo de Atividade", true, 0},
    {"cliruaent", ftString, 60, "Endereço de Entrega - Rua", true, 1},
    {"clibaient", ftString, 60, "Bairro de Entrega", true, 1},
    {"climuncodent", ftInteger, 0, "Município de Entrega", true, 1},
    {"cli_ie_ent", ftString, 254, "Inscr. Estatudal - End. de Entrega", true, 1},
    {"cliruacob", ftString, 60, "Endereço de Cobrança - Rua ", true, 1},
    {"clibaicob", ftString, 60, "Bairro de Cobrança", true, 1},
    {"climuncodcob", ftInteger, 0, "Município de Cobrança", true, 1},
    {"clicontcob", ftString, 40, "Contato Cobrança", true, 1},
    {"cliloccod", ftInteger, 0, "Localidade", true, 3},
    {"clilpcod", ftInteger, 0, "Livro", false, 3},
    {"clibloq", ftString, 1, "Bloqueio", true, 4},
    {"cli_perc_bon_troca_pv", ftFloat, 0, "% Bonif/Troca por Pedido", false, 4},
    {"cli_plano_pagamento", ftInteger, 0, "Plano de Pagamento", false, 4},
    {"clidiavenc", ftInteger, 0, "Dia do vencimento", false, 4},
    {"clipz", ftInteger, 0, "Prazo Máximo p/ Venda", false, 4},
    {"clilim", ftFloat, 0, "Valor", false, 4},
    {"cli_pv_desc", ftFloat, 0, "Desconto (%)", false, 4},
    {"clirespabas", ftInteger, 0, "Responsável pelo Abastecimento", false, 0},
    {"clirespabasfunparcod", ftInteger, 0, "Funcionário", false, 0},
};

// Columns read but never written by the cached updates: the free texts (written apart), the
// editing mark, the credit balance kept by finance.
const char *const ColunasSoLeitura[] = {"clirefent",
                                        "clirefcob",
                                        "clibloqobs",
                                        "cliobs",
                                        "cliusuparcodalterando",
                                        "cliusuparcodalterando_chave",
                                        "clicred"};

// Kind 1 and kind 2 statements of the code edits, by column.
struct TLookup
{
    // Either the column of a bound edit or the object name of an unbound one, such as
    // EditFiltroRA. MontaSQLLookup produces both kinds of key, and SQLLookup needs an exact match.
    const char *Coluna;
    const char *Descricao;
    const char *Listagem;
};

// Each of the pair returns the name and the state, which fill the two description edits that stand
// beside a municipality code.
const char *const SQLMunDes = "select mundes,munufsigla from mun where muncod=:0";
const char *const SQLMunLista =
    "select muncod,mundes,munufsigla from mun where mundes like :0 order by mundes";

// The filters in these statements are rules of the screen: a head office must itself be a client
// with clista M, a payment plan must have plpgdisp S, and sales people must be active parties. A
// code outside its filter returns no row, just like a code that does not exist. Both statements of
// an entry must carry the same filter, or the list would offer codes that typing refuses.
const TLookup Lookups[] = {
    {"parmuncod", SQLMunDes, SQLMunLista},
    {"climuncodent", SQLMunDes, SQLMunLista},
    {"climuncodcob", SQLMunDes, SQLMunLista},
    {"cliendmuncod", SQLMunDes, SQLMunLista},
    {"parpaiscod", "select paisdes as Descricao from pais where paiscod=:0",
     "select paiscod as Codigo,paisdes as Descricao from pais where paisdes like :0 order by "
     "paisdes"},
    {"cliparcodm",
     "select pardes from cli join par on cliparcod =:0 and clista = 'M' and parcod=cliparcod",
     "select cliparcod,pardes as Descrição,parcnpjcpf as CNPJCPF,parfan as Fantasia from cli "
     "join par on pardes like :0 and cliparcod=parcod and clista = 'M' order by pardes"},
    {"cliracod", "select rades from ra where racod =:0",
     "select racod,rades from ra where rades like :0 order by rades"},
    {"EditFiltroRA", "select rades from ra where racod =:0",
     "select racod,rades from ra where rades like :0 order by rades"},
    {"cliloccod", "select locdes from loc where loccod =:0",
     "select loccod,locdes from loc where locdes like :0 order by locdes"},
    {"EditFiltroLoc", "select locdes from loc where loccod =:0",
     "select loccod,locdes from loc where locdes like :0 order by locdes"},
    {"cli_av_codigo", "select av_descricao from area_venda where av_codigo=:0",
     "select av_codigo,av_descricao from area_venda where av_descricao like :0 order by "
     "av_descricao"},
    {"EditFiltroAV", "select av_descricao from area_venda where av_codigo=:0",
     "select av_codigo,av_descricao from area_venda where av_descricao like :0 order by "
     "av_descricao"},
    {"clircaparcod",
     "select pardes from rca join par on rcaparcod=parcod and parsit='A' where parcod=:0",
     "select parcod,pardes from rca join par on rcaparcod=parcod and parsit='A' where pardes "
     "like :0 order by pardes"},
    {"clipromparcod",
     "select pardes from prom join par on promparcod=parcod and parsit='A' where parcod=:0",
     "select parcod,pardes from prom join par on promparcod=parcod and parsit='A' where pardes "
     "like :0 order by pardes"},
    {"cli_cg_codigo", "select cg_descricao from cliente_grupo where cg_codigo=:0",
     "select cg_codigo,cg_descricao from cliente_grupo where cg_descricao like :0 order by "
     "cg_descricao"},
    {"clilpcod", "select lpdes,lpuf from lp where lpcod =:0",
     "select lpcod as Codigo,lpdes as Descricao,lpuf as UF from lp where lpdes like :0 order by "
     "lpdes"},
    {"clirespabasfunparcod",
     "select cast(pardes as varchar(254)) from (select parcod,pardes from fun join par on "
     "funparcod=parcod and parsit='A' union select parcod,pardes from prom join par on "
     "promparcod=parcod and parsit='A' union select parcod,pardes from mot join par on "
     "motparcod=parcod and parsit='A') x where parcod =:0 and parcod <> 272",
     "select parcod,cast(pardes as varchar(254)) as pardes from (select parcod,pardes from fun "
     "join par on funparcod=parcod and parsit='A' union select parcod,pardes from prom join par "
     "on promparcod=parcod and parsit='A' union select parcod,pardes from mot join par on "
     "motparcod=parcod and parsit='A') x where pardes like :0 and parcod <> 272 order by "
     "pardes"},
    {"cli_plano_pagamento", "select plpgdes from plpg where plpgcod = :0 and plpgdisp='S' ",
     "select plpgcod,plpgdes from plpg where plpgdes like :0 and plpgdisp='S' order by plpgdes"},
    {"clibenefcod", "select benefdes from benef where benefcod = :0 ",
     "select benefcod as Codigo,benefdes  as Descricao from benef where benefdes like :0 order "
     "by benefdes"},
    {"cliclicartcod", "select clicartdes as Descrição from clicart where clicartcod =:0 ",
     "select clicartcod as Código, clicartdes as Descrição from clicart where cast(clicartdes "
     "as varchar(254)) like :0 order by clicartdes"},
    {"banco", "select bandes from ban where bancod =:0;",
     "select bancod,bandes from ban where bandes like :0 order by bandes"},
    {"pcred", "select pcreddes from pcred where pcredcod =:0;",
     "select pcredcod,pcreddes from pcred where pcreddes like :0 order by pcreddes"},
    {"tc", "select tcdes from tc where tccod =:0 and tccom = 'S' ;",
     "select tccod,tcdes from tc where tcdes like :0 and tccom = 'S' order by tcdes"},
    {"EditFiltroTC", "select tcdes from tc where tccod =:0 and tccom = 'S' ;",
     "select tccod,tcdes from tc where tcdes like :0 and tccom = 'S' order by tcdes"},
    {"planoespecial",
     "select plpgdes from plpg where plpgcod = :0       and plpgdisp='S'       and plpgtipo = "
     "'E' ",
     "select plpgcod,plpgdes from plpg where plpgdes like :0       and plpgdisp='S'       and "
     "plpgtipo = 'E' order by plpgdes"},
    {"EditFiltroVendedor", "select pardes from par join rca on rcaparcod = parcod and parcod=:0",
     "select parcod,pardes as descricao from par join rca on rcaparcod = parcod and pardes like "
     ":0 order by pardes"},
    {"EditFiltroRota", "Select RotaDes as Descricao from rota where Rotacod =:0 ",
     "Select Rotacod,RotaDes as Descricao from Rota where RotaDes Like :0 Order By Descricao "},
    {"EditFiltroForn", "select pardes from forn join par on forparcod =:0 and parcod=forparcod",
     "select forparcod,pardes as Descrição,parcnpjcpf as CNPJCPF,parfan as Fantasia from forn "
     "join par on pardes like :0 and forparcod=parcod order by pardes"},
    {"EditFunCod", "select pardes from par join fun on funparcod = parcod and parcod = :0 ",
     "select parcod,pardes from par join fun on funparcod = parcod and pardes like :0 order by "
     "pardes"},
    {"EditEmpresa",
     "select pardes as Descrição from emp join par on parcod = empparcod where parcod =:0 ",
     "select parcod as Código, pardes as Descrição from emp join par on parcod = empparcod where "
     "cast(pardes as varchar(254)) like :0 order by pardes"},
};

// "+" buttons: the column and the form key of the register's screen.
struct TBotaoMais
{
    const char *Coluna;
    const char *Chave;
};
const TBotaoMais BotoesMais[] = {
    {"cliracod", "formra"},
    {"cliloccod", "formloc"},
    {"cli_av_codigo", "formarea_venda"},
    {"clircaparcod", "formrca"},
    {"clipromparcod", "formprom"},
    {"cli_cg_codigo", "formcliente_grupo"},
    {"cli_plano_pagamento", "formpp"},
};

// The management controls writable only with the privilege.
const char *const ColunasPrivilegio[] = {
    "clilim",
    "cli_valorminped",
    "clilimdvenc",
    "clibloq",
    "cliimprimeparcelasdanfe",
    "cliimprimedatahorasaidadanfe",
    "clipz",
    "clidespbol",
    "cli_perc_desc_pontual_bol",
    "cliodesp",
    "cli_valorminbol",
    "cli_plano_pagamento",
    "cliclicartcod",
    "clibenefcod",
    "clibloqauto",
    "clinegociacao",
    "cli_perc_fin",
};

// Adds "label, control" into the next cell pair of a grid that has `colunas` pairs per row.
class TGrade
{
public:
    // The layout is installed on the parent widget, which owns it, so this helper can be a local
    // variable that ends with the method building the page.
    TGrade(QWidget *pai, int colunas) : layout_(new QGridLayout(pai)), colunas_(colunas) {}
    QGridLayout *Layout() const { return layout_; }
    void Adiciona(const QString &rotulo, QWidget *controle, int span = 1)
    {
        // A control that does not fit in what is left of the row moves to the next one. In a grid
        // of 3 pairs with two already placed, a span of 2 gives 2 + 2 = 4, more than 3, so it
        // starts a new row and the third place stays blank.
        if (coluna_ + span > colunas_) {
            ++linha_;
            coluna_ = 0;
        }
        auto *label = new TLabel(rotulo, layout_->parentWidget());
        layout_->addWidget(label, linha_, coluna_ * 2);
        // A pair takes two grid columns, label then control. A span of 2 therefore covers 2 * 2 -
        // 1 = 3 columns: its own control column plus the label and control columns of the next
        // pair.
        layout_->addWidget(controle, linha_, coluna_ * 2 + 1, 1, span * 2 - 1);
        coluna_ += span;
    }
    void Linha(QWidget *controle)
    {
        // A row that has anything in it is closed first, or the full-width control would be laid
        // over it. That includes a row filled to the end, because Adiciona only moves on when the
        // next pair arrives.
        if (coluna_ > 0)
            ++linha_;
        layout_->addWidget(controle, linha_, 0, 1, colunas_ * 2);
        ++linha_;
        coluna_ = 0;
    }
    void Fim()
    {
        // To be called after the last control: the row past the last one used takes the spare
        // height and so pushes the controls up. The control columns share the spare width while
        // the label columns keep their natural size.
        layout_->setRowStretch(linha_ + 1, 1);
        for (int i = 0; i < colunas_; ++i)
            layout_->setColumnStretch(i * 2 + 1, 1);
    }

private:
    QGridLayout *layout_;
    int colunas_;
    int linha_ = 0;
    int coluna_ = 0;
};

// Where the company allows a repeated document, a client needs both state registrations, and
// another client with the same document and delivery state registration, or another party with
// the same document and state registration, refuses the save on the field concerned.
void VerificaDocumentoRepetido(TField &documento, TField &ie, TField &ieEntrega,
                               const Variant &codigo)
{
    if (ieEntrega.AsString().isEmpty())
        throw TExcecaoDataSet(QStringLiteral("Preencha a Inscrição Estadual de Entrega."), true,
                              &ieEntrega);
    // The party's own row is left out by its code. A new party still has code 0 on the first
    // check, so it is compared with the whole table. The second check, in GravaTransacao, passes
    // the code drawn meanwhile, whose row is not written yet.
    if (ExisteRegistroSQL(QStringLiteral("select parcod from par      join cli on cliparcod "
                                         "= parcod where parcnpjcpf =:0       and cli_ie_ent "
                                         "= :1       and parcod <> :2"),
                          VarArrayOf({documento.Value(), ieEntrega.Value(), codigo})))
        throw TExcecaoDataSet(QStringLiteral("Já existe um cliente com mesmo CNPJ/CPF e mesma "
                                             "Inscrição Estadual de Entrega Informada."),
                              true, &ieEntrega);
    if (ie.AsString().isEmpty())
        throw TExcecaoDataSet(QStringLiteral("Preencha a Inscrição Estadual."), true, &ie);
    if (ExisteRegistroSQL(QStringLiteral("select parcod from par where parcnpjcpf =:0 and "
                                         "parierg = :1 and parcod <> :2"),
                          VarArrayOf({documento.Value(), ie.Value(), codigo})))
        throw TExcecaoDataSet(QStringLiteral("Já existe um Parceiro com mesmo CNPJ/CPF e mesma "
                                             "Inscrição Estadual Informada."),
                              true, &ie);
}

} // namespace

// ---------------------------------------------------------------- creation

TFormCli::TFormCli(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCli"));
    SetCaption(QStringLiteral("Cadastro de Clientes"));
    SetKeyPreview(true);
    resize(980, 640);

    // The datasets come before everything that binds to them: the controller takes DsCli, and
    // MontaTela ties its edits, checks and radio groups to DsPar and DsCli as it creates them.
    CriaDataSets();
    // QueryParBeforePost calls this step at the start of a save, so a copy chosen earlier also
    // picks up later corrections. With "Entrega" chosen and the street changed afterwards, the
    // delivery street still receives the final text.
    EtapasListas.AplicaCopiaEndereco = [this] { RepeteEnderecoComercial(); };
    Listas = new TListasCliente(this);
    PaineisListas = new TPaineisListasCliente(this, Listas);

    OnCreate = {this, &TFormCli::FormCreate};
    OnShow = {this, &TFormCli::FormShow};
    OnClose = {this, &TFormCli::FormClose};

    TConfiguracaoCadastro c;
    c.Fonte = DsCli;
    c.Titulo = QStringLiteral("CADASTRO DE CLIENTES [v26.08.17.01]");
    c.Botoes = bcEdicao | bcSair;
    c.PainelCodigo = pcCliente;
    c.LigaCodigo = false; // the party's after-scroll shows it
    new TControladorCadastro(this, c);

    tbFicha = AdicionaBotao(ToolBar1, QStringLiteral("tbFicha"), QStringLiteral("Ficha"),
                            QStringLiteral("Ficha do Cliente"), -1);

    // This fills the maps of edits, list buttons and descriptions by column. CriaLookups and the
    // handlers attached below look their controls up there, so neither can run before it.
    MontaTela();
    Cadastro()->DefinePaginas(PageControl1);
    CriaLookups();

    tbNovo->OnClick = {this, &TFormCli::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormCli::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormCli::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormCli::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormCli::tbBuscarClick};
    tbFicha->OnClick = {this, &TFormCli::tbFichaClick};
    btSelecionar->OnClick = {this, &TFormCli::btSelecionarClick};
    btExportar->OnClick = {this, &TFormCli::btExportarClick};

    QueryPar->OnNewRecord = {this, &TFormCli::QueryParNewRecord};
    QueryPar->AfterInsert = {this, &TFormCli::QueryParAfterInsert};
    QueryPar->AfterEdit = {this, &TFormCli::QueryParAfterEdit};
    QueryPar->BeforePost = {this, &TFormCli::QueryParBeforePost};
    QueryPar->AfterScroll = {this, &TFormCli::QueryParAfterScroll};
    QueryPar->AfterCancel = {this, &TFormCli::QueryParAfterCancel};
    QueryCli->OnNewRecord = {this, &TFormCli::QueryCliNewRecord};
    QueryCli->BeforePost = {this, &TFormCli::QueryCliBeforePost};
    QueryCli->AfterScroll = {this, &TFormCli::QueryCliAfterScroll};
    QueryCli->AfterCancel = {this, &TFormCli::QueryCliAfterCancel};
    QueryCli->AfterDelete = {this, &TFormCli::QueryCliAfterDelete};
    // An empty document and the single * are let through unchecked. The * is exempt in the search
    // for repeated clients and in the clean-up of a new document as well, so the three places have
    // to agree.
    QueryPar->FieldByName(QStringLiteral("parcnpjcpf")).OnChange = {
        this, [this](TField &campo) {
            const QString documento = campo.AsString();
            if (!documento.isEmpty() && documento != QLatin1String("*"))
                ValidaCNPJCPFParceiro(DsPar, QueryCli);
        }};
    // The letter tells AbreLinkExterno which kind of address the text is, E for the e-mail and H
    // for the web page. The edit and the letter are captured by value because the loop's variables
    // are gone when the double click happens.
    for (const auto &[coluna, tipo] : {std::pair{"paremail", "E"}, std::pair{"parwww", "H"}}) {
        const QString kind = Txt(tipo);
        TDBEdit *edit = EditCampo(Txt(coluna));
        edit->OnDblClick = {this, [edit, kind](QObject *) {
                                if (!edit->Text().trimmed().isEmpty())
                                    AbreLinkExterno(edit->Text().trimmed(), kind);
                            }};
    }
    // The page builds this edit with the focus look turned off, since the helper created here
    // takes charge of it and also limits the typing to digits.
    TCompCtrl::Cria(EditCampo(QStringLiteral("parcep")))->AceitarNumeros();
    QueryCli->FieldByName(QStringLiteral("clista")).OnChange = {
        this, [this](TField &campo) { ClistaChange(campo); }};
    QueryCli->FieldByName(QStringLiteral("clirespabas")).OnChange = {
        this, [this](TField &) { AtualizaResponsavelAbastecimento(); }};
    // The assignment replaces any exit handler the edit had received when it was created, so the
    // colour has to be restored here first. The document and the state registration share the
    // handler because the search for a repeated client needs both values, whichever was typed
    // last.
    for (const char *coluna : {"parcnpjcpf", "parierg"})
        EditCampo(Txt(coluna))->OnExit = {
            this, [this](QObject *sender) {
                RestauraCorControle(sender);
                VerificaCNPJIERepetido();
                // The municipality's and country's names again.
                for (const char *codigo : {"parmuncod", "parpaiscod"})
                    if (QueryPar->Active() && QueryPar->FieldByName(Txt(codigo)).AsInteger() > 0)
                        CarregaControlesSQL(SQLLookup(Txt(codigo), 1),
                                            QueryPar->FieldByName(Txt(codigo)).Value(),
                                            DescricoesCampo(Txt(codigo)));
            }};
    DsCli->OnStateChange = {this, &TFormCli::DsCliStateChange};
    DsPar->OnStateChange = {this, &TFormCli::DsParStateChange};
    LigaConsultasExternas();
}

TFormCli::~TFormCli()
{
    CancelaBuscasCEP(true);
    // FormCreate points the global at the newest instance. An older form that closes later must
    // not wipe out that pointer, hence the comparison.
    if (FormCli == this)
        FormCli = nullptr;
}

void TFormCli::CriaDataSets()
{
    QueryPar = new TQuery(&dbvux(), this);
    QueryPar->setObjectName(QStringLiteral("QueryPar"));
    QueryPar->SQL().SetText(QStringLiteral("select * from par where parcod = :0"));
    for (const TCampo &c : CamposPar)
        QueryPar->AddField(Txt(c.Coluna), c.Tipo, c.Tamanho)
            .SetDisplayLabel(Txt(c.Rotulo))
            .SetRequired(c.Obrigatorio)
            .SetTag(c.Pagina);
    QueryPar->FieldByName(QStringLiteral("parcod")).SetDisplayFormat(QStringLiteral("00000000"));
    // The mask's second part is 0, so the punctuation is shown but not kept: 12.345-678 on the
    // screen is 12345678 in the field.
    QueryPar->FieldByName(QStringLiteral("parcep")).SetEditMask(QStringLiteral("00.000\\-000;0;_"));
    QueryPar->SetCachedUpdates(true);
    USPar = new TUpdateSQL(this);
    USPar->setObjectName(QStringLiteral("USPar"));
    // Only the delete is fixed here. For inserts and updates the before-post handlers call
    // MontaComandosGravacao with the table and its key at each post.
    USPar->DeleteSQL().SetText(QStringLiteral("delete from par where parcod = :OLD_parcod"));
    QueryPar->SetUpdateObject(USPar);
    DsPar = CriaFonteCadastro(this, QStringLiteral("DsPar"), QueryPar);

    QueryCli = new TQuery(&dbvux(), this);
    QueryCli->setObjectName(QStringLiteral("QueryCli"));
    QueryCli->SQL().SetText(QStringLiteral("select * from cli where cliparcod = :0"));
    for (const TCampo &c : CamposCli)
        QueryCli->AddField(Txt(c.Coluna), c.Tipo, c.Tamanho)
            .SetDisplayLabel(Txt(c.Rotulo))
            .SetRequired(c.Obrigatorio)
            .SetTag(c.Pagina);
    QueryCli->FieldByName(QStringLiteral("cliparcod")).SetDisplayFormat(QStringLiteral("00000000"));
    QueryCli->FieldByName(QStringLiteral("cliracod")).SetDisplayFormat(QStringLiteral("00000"));
    QueryCli->FieldByName(QStringLiteral("clilim")).SetDisplayFormat(QStringLiteral("#,##0.00"));
    LimitaPercentualDesconto(QueryCli->FieldByName(QStringLiteral("cli_pv_desc")));
    // The type follows from the name: columns starting with "cliusu" are integers, clicred is a
    // float and the others are strings of 254. A new entry in the list that fits neither of the
    // first two cases becomes a string.
    for (const char *coluna : ColunasSoLeitura)
        QueryCli
            ->AddField(Txt(coluna),
                       QString::fromUtf8(coluna).startsWith(QLatin1String("cliusu"))
                           ? ftInteger
                           : (qstrcmp(coluna, "clicred") == 0 ? ftFloat : ftString),
                       qstrcmp(coluna, "clicred") == 0 ||
                               QString::fromUtf8(coluna).startsWith(QLatin1String("cliusu"))
                           ? 0
                           : 254)
            .SetReadOnly(true);
    QueryCli->SetCachedUpdates(true);
    UsCli = new TUpdateSQL(this);
    UsCli->setObjectName(QStringLiteral("UsCli"));
    UsCli->DeleteSQL().SetText(QStringLiteral("delete from cli where cliparcod = :OLD_cliparcod"));
    QueryCli->SetUpdateObject(UsCli);
    DsCli = CriaFonteCadastro(this, QStringLiteral("DsCli"), QueryCli);

    // This query has no statement yet and no fields of its own. btSelecionarClick writes its text
    // from the filters at each search, so code that touches its fields before the first search has
    // to allow for their absence.
    QCliCred = new TQuery(&dbvux(), this);
    QCliCred->setObjectName(QStringLiteral("QCliCred"));
    DsCliCred = new TDataSource(this);
    DsCliCred->setObjectName(QStringLiteral("DsCliCred"));
    DsCliCred->SetDataSet(QCliCred);
}

// The column's prefix chooses the row: "par" binds to DsPar and anything else to DsCli. The name
// follows from the column as well, parrua giving DBEditParrua. The edit is filed in edits_ under
// its column, where the lookups and the privilege rules find it, so a second edit for the same
// column would take the first one's place there.
TDBEdit *TFormCli::CriaEdit(QWidget *pai, const QString &coluna, int largura, bool destaque)
{
    auto *edit = new TDBEdit(pai);
    QString nome = coluna;
    nome[0] = nome[0].toUpper();
    edit->SetName(QStringLiteral("DBEdit") + nome);
    edit->SetDataSource(coluna.startsWith(QLatin1String("par")) ? DsPar : DsCli);
    edit->SetDataField(coluna);
    if (largura > 0)
        edit->setMaximumWidth(largura);
    edits_.insert(coluna, edit);
    if (destaque) // a code edit's lookup gives it the focus look
        TCompCtrl::Cria(edit);
    return edit;
}

// Follows the same prefix and naming rule as CriaEdit and files the box in checks_. Ticked and
// unticked are stored as S and N, so the column has to be a text column that accepts both.
TDBCheckBox *TFormCli::CriaCheck(QWidget *pai, const QString &coluna, const QString &texto)
{
    auto *check = new TDBCheckBox(pai);
    QString nome = coluna;
    nome[0] = nome[0].toUpper();
    check->SetName(QStringLiteral("DBCheck") + nome);
    check->setText(texto);
    check->SetDataSource(coluna.startsWith(QLatin1String("par")) ? DsPar : DsCli);
    check->SetDataField(coluna);
    check->SetValueChecked(QStringLiteral("S"));
    check->SetValueUnchecked(QStringLiteral("N"));
    checks_.insert(coluna, check);
    return check;
}

// A code edit, its list button, `descricoes` read-only description edits and, when `chave` is
// given, the "+" button opening that screen.
QWidget *TFormCli::CriaCodigo(QWidget *pai, const QString &coluna, int descricoes,
                              const QString &chave)
{
    auto *caixa = new QWidget(pai);
    auto *linha = new QHBoxLayout(caixa);
    linha->setContentsMargins(0, 0, 0, 0);
    TDBEdit *edit = CriaEdit(caixa, coluna, 90, false);
    linha->addWidget(edit);
    QString nome = coluna;
    nome[0] = nome[0].toUpper();
    auto *lista = new TSpeedButton(caixa);
    lista->SetName(QStringLiteral("bb") + nome);
    lista->setText(QStringLiteral("..."));
    lista->SetEnabled(false);
    linha->addWidget(lista);
    botoesLista_.insert(coluna, lista);
    QList<QWidget *> des;
    for (int i = 0; i < descricoes; ++i) {
        auto *d = new TEdit(caixa);
        // The first description is named "...Des" and any further one "...UF", so two is the most
        // that keeps the names distinct. parmuncod gives EditParmuncodDes and EditParmuncodUF.
        d->SetName(QStringLiteral("Edit") + nome +
                   (i == 0 ? QStringLiteral("Des") : QStringLiteral("UF")));
        d->SetReadOnly(true);
        d->SetTabStop(false);
        d->SetColor(clInfoBk);
        if (i > 0)
            d->setMaximumWidth(40);
        linha->addWidget(d, i == 0 ? 1 : 0);
        des << d;
    }
    descricoes_.insert(coluna, des);
    if (!chave.isEmpty()) {
        auto *mais = new TSpeedButton(caixa);
        mais->SetName(QStringLiteral("bbMais") + nome);
        mais->setText(QStringLiteral("+"));
        mais->SetEnabled(false);
        // The key is captured by value because the button outlives this call. The button starts
        // disabled and AtualizaControles opens it during an edit.
        mais->OnClick = {this, [chave](QObject *) { AbrirTelaPorMenuForm(chave); }};
        linha->addWidget(mais);
        botoesMais_.insert(coluna, mais);
    }
    return caixa;
}

void TFormCli::MontaTela()
{
    auto *raiz = new QVBoxLayout(Cliente());
    raiz->setContentsMargins(2, 2, 2, 2);

    PanelCabecalho = new TPanel(Cliente());
    PanelCabecalho->SetName(QStringLiteral("PanelCabecalho"));
    auto *cab = new QHBoxLayout(PanelCabecalho);
    cab->addWidget(new TLabel(QStringLiteral("Razão Social / Nome"), PanelCabecalho));
    DBEditPardes = CriaEdit(PanelCabecalho, QStringLiteral("pardes"));
    DBEditPardes->SetCharCase(ecUpperCase);
    cab->addWidget(DBEditPardes, 2);
    cab->addWidget(new TLabel(QStringLiteral("Fantasia"), PanelCabecalho));
    DBEditParfan = CriaEdit(PanelCabecalho, QStringLiteral("parfan"));
    DBEditParfan->SetCharCase(ecUpperCase);
    cab->addWidget(DBEditParfan, 1);
    // The controller created this panel elsewhere and here it moves into the header. Qt hides a
    // widget when its parent changes, so without the explicit show() below the client's code would
    // not appear.
    PanelCodigo->setParent(PanelCabecalho);
    PanelCodigo->setMinimumWidth(170);
    cab->addWidget(PanelCodigo);
    PanelCodigo->show();
    PanelBanner = PanelTitulo;
    raiz->addWidget(PanelCabecalho);

    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    auto pagina = [this](const QString &nome, const QString &titulo) {
        auto *p = new TTabSheet(PageControl1);
        p->SetName(nome);
        p->SetCaption(titulo);
        return p;
    };
    TabCliente = pagina(QStringLiteral("TabCliente"), QStringLiteral("Cliente"));
    TabEnderecos = pagina(QStringLiteral("TabEnderecos"), QStringLiteral("Endereços"));
    TabOutrosEnderecos =
        pagina(QStringLiteral("TabOutrosEnderecos"), QStringLiteral("Outros Endereços"));
    TabCarteira = pagina(QStringLiteral("TabCarteira"), QStringLiteral("Dados da Carteira"));
    TabGerenciais = pagina(QStringLiteral("TabGerenciais"), QStringLiteral("Dados Gerenciais"));
    TabSocios = pagina(QStringLiteral("TabSocios"), QStringLiteral("Sócios"));
    TabReferencias = pagina(QStringLiteral("TabReferencias"), QStringLiteral("Referências"));
    TabConsulta = pagina(QStringLiteral("TabConsulta"), QStringLiteral("Consulta"));
    raiz->addWidget(PageControl1, 1);

    MontaPaginaCliente();
    MontaPaginaEnderecos();
    MontaPaginaCarteira();
    MontaPaginaGerenciais();
    MontaPaginaOutrosEnderecos();
    MontaPaginaSocios();
    MontaPaginaReferencias();
    MontaPaginaConsulta();
}

void TFormCli::MontaPaginaCliente()
{
    TGrade g(TabCliente, 3);
    g.Adiciona(QStringLiteral("C.N.P.J./C.P.F."), CriaDocumentoConsulta(TabCliente));
    g.Adiciona(QStringLiteral("Inscr.Estadual"), CriaEdit(TabCliente, QStringLiteral("parierg")));
    g.Adiciona(QStringLiteral("Inscr.Mun"), CriaEdit(TabCliente, QStringLiteral("parim")));
    g.Adiciona(QStringLiteral("Endereço"), CriaEdit(TabCliente, QStringLiteral("parrua")));
    g.Adiciona(QStringLiteral("Número"), CriaEdit(TabCliente, QStringLiteral("parnro"), 90));
    g.Adiciona(QStringLiteral("Bairro"), CriaEdit(TabCliente, QStringLiteral("parbai")));
    // Street, number and district have filled the previous row, so this span of 2 opens a new one
    // and leaves its third place to the postal code that follows.
    g.Adiciona(QStringLiteral("Município"),
               CriaCodigo(TabCliente, QStringLiteral("parmuncod"), 2, QString()), 2);
    g.Adiciona(QStringLiteral("CEP"), CriaEdit(TabCliente, QStringLiteral("parcep"), 110, false));
    g.Adiciona(QStringLiteral("País"),
               CriaCodigo(TabCliente, QStringLiteral("parpaiscod"), 1, QString()), 2);
    g.Adiciona(QStringLiteral("Contato"), CriaEdit(TabCliente, QStringLiteral("clicontato")));
    g.Adiciona(QStringLiteral("DDD"), CriaEdit(TabCliente, QStringLiteral("pardddfone"), 50));
    g.Adiciona(QStringLiteral("Fone"), CriaEdit(TabCliente, QStringLiteral("parfone")));
    g.Adiciona(QStringLiteral("e-mail"), CriaEdit(TabCliente, QStringLiteral("paremail")));
    g.Adiciona(QStringLiteral("DDD"), CriaEdit(TabCliente, QStringLiteral("pardddfax"), 50));
    g.Adiciona(QStringLiteral("Fone 2"), CriaEdit(TabCliente, QStringLiteral("parfax")));
    g.Adiciona(QStringLiteral("www"), CriaEdit(TabCliente, QStringLiteral("parwww")));
    g.Adiciona(QStringLiteral("DDD"), CriaEdit(TabCliente, QStringLiteral("pardddcel"), 50));
    g.Adiciona(QStringLiteral("Celular"), CriaEdit(TabCliente, QStringLiteral("parcel")));
    g.Adiciona(QStringLiteral("Dt. de Abertura"),
               CriaEdit(TabCliente, QStringLiteral("par_dt_abertura_sefaz"), 110));
    g.Adiciona(QStringLiteral("Ramo de Atividade"),
               CriaCodigo(TabCliente, QStringLiteral("cliracod"), 1, QStringLiteral("formra")), 2);
    g.Adiciona(QStringLiteral("Outra Atividade"),
               CriaEdit(TabCliente, QStringLiteral("cli_outra_atividade")));

    auto *nasc = new QWidget(TabCliente);
    auto *ln = new QHBoxLayout(nasc);
    ln->setContentsMargins(0, 0, 0, 0);
    ln->addWidget(CriaEdit(nasc, QStringLiteral("pardianasc"), 40));
    ln->addWidget(CriaEdit(nasc, QStringLiteral("parmesnasc"), 40));
    ln->addWidget(CriaEdit(nasc, QStringLiteral("paranonasc"), 60));
    ln->addStretch(1);
    g.Adiciona(QStringLiteral("Data de Nascimento"), nasc);

    auto *rg = new TGroupBox(QStringLiteral("Dados RG "), TabCliente);
    rg->SetName(QStringLiteral("GroupBoxRG"));
    TGrade grg(rg, 5);
    grg.Adiciona(QStringLiteral("RG"), CriaEdit(rg, QStringLiteral("parrg")));
    grg.Adiciona(QStringLiteral("Órg.Emissor"), CriaEdit(rg, QStringLiteral("parrgorg"), 70));
    grg.Adiciona(QStringLiteral("UF de Emissão"), CriaEdit(rg, QStringLiteral("parrguf"), 70));
    grg.Adiciona(QStringLiteral("Dt. Emissão"), CriaEdit(rg, QStringLiteral("parrgdemi"), 100));
    grg.Adiciona(QStringLiteral("Código SUFRAMA"), CriaEdit(rg, QStringLiteral("clisuframa")));
    g.Linha(rg);

    auto *flags = new QWidget(TabCliente);
    auto *lf = new QHBoxLayout(flags);
    lf->setContentsMargins(0, 0, 0, 0);
    DBRadioGroupStatus = new TDBRadioGroup(flags);
    DBRadioGroupStatus->SetName(QStringLiteral("DBRadioGroupStatus"));
    DBRadioGroupStatus->SetCaption(QStringLiteral("Status"));
    DBRadioGroupStatus->Items().Add(QStringLiteral("Matriz"));
    DBRadioGroupStatus->Items().Add(QStringLiteral("Filial"));
    DBRadioGroupStatus->Values().Add(QStringLiteral("M"));
    DBRadioGroupStatus->Values().Add(QStringLiteral("F"));
    DBRadioGroupStatus->SetDataSource(DsCli);
    DBRadioGroupStatus->SetDataField(QStringLiteral("clista"));
    lf->addWidget(DBRadioGroupStatus);
    PanelMatriz = new TPanel(flags);
    PanelMatriz->SetName(QStringLiteral("PanelMatriz"));
    auto *lm = new QHBoxLayout(PanelMatriz);
    lm->addWidget(new TLabel(QStringLiteral("Matriz"), PanelMatriz));
    lm->addWidget(CriaCodigo(PanelMatriz, QStringLiteral("cliparcodm"), 1, QString()), 1);
    // Hidden until AtualizaPainelMatriz finds clista equal to F: only a branch has another client
    // as its head office.
    PanelMatriz->SetVisible(false);
    lf->addWidget(PanelMatriz, 1);
    DBRadioGroupContrICMS = new TDBRadioGroup(flags);
    DBRadioGroupContrICMS->SetName(QStringLiteral("DBRadioGroupContrICMS"));
    DBRadioGroupContrICMS->SetCaption(QStringLiteral("Contribuinte ICMS"));
    for (const auto &[item, valor] :
         {std::pair{"Contrib", "S"}, std::pair{"Não contrib", "N"}, std::pair{"Isento", "I"}}) {
        DBRadioGroupContrICMS->Items().Add(Txt(item));
        DBRadioGroupContrICMS->Values().Add(Txt(valor));
    }
    DBRadioGroupContrICMS->SetColumns(3);
    DBRadioGroupContrICMS->SetDataSource(DsPar);
    DBRadioGroupContrICMS->SetDataField(QStringLiteral("parcontricms"));
    lf->addWidget(DBRadioGroupContrICMS);
    auto *checksCli = new QWidget(flags);
    auto *lc = new QVBoxLayout(checksCli);
    lc->addWidget(
        CriaCheck(checksCli, QStringLiteral("parconsfinal"), QStringLiteral("Consumidor Final")));
    lc->addWidget(CriaCheck(checksCli, QStringLiteral("cli_simplesnacional"),
                            QStringLiteral("Simples Nacional")));
    lf->addWidget(checksCli);
    g.Linha(flags);

    PanelCabecasGado = new TPanel(TabCliente);
    PanelCabecasGado->SetName(QStringLiteral("PanelCabecasGado"));
    auto *lg = new QHBoxLayout(PanelCabecasGado);
    lg->addWidget(new TLabel(QStringLiteral("Número de Animais"), PanelCabecasGado));
    lg->addWidget(CriaEdit(PanelCabecasGado, QStringLiteral("cli_cabecas_gado"), 90));
    lg->addStretch(1);
    // FormCreate shows this panel for companies whose setting asks for it. The edit exists either
    // way, so the code that looks for it by column does not depend on the setting.
    PanelCabecasGado->SetVisible(false);
    g.Linha(PanelCabecasGado);

    GroupBoxAbastecimento =
        new TGroupBox(QStringLiteral("Responsável pelo Abastecimento"), TabCliente);
    GroupBoxAbastecimento->SetName(QStringLiteral("GroupBoxAbastecimento"));
    auto *la = new QHBoxLayout(GroupBoxAbastecimento);
    DBRadioGroupRespAbas = new TDBRadioGroup(GroupBoxAbastecimento);
    DBRadioGroupRespAbas->SetName(QStringLiteral("DBRadioGroupRespAbas"));
    for (const auto &[item, valor] :
         {std::pair{"Cliente", "0"}, std::pair{"Entregador", "1"}, std::pair{"Funcionário", "2"}}) {
        DBRadioGroupRespAbas->Items().Add(Txt(item));
        DBRadioGroupRespAbas->Values().Add(Txt(valor));
    }
    DBRadioGroupRespAbas->SetColumns(3);
    DBRadioGroupRespAbas->SetDataSource(DsCli);
    DBRadioGroupRespAbas->SetDataField(QStringLiteral("clirespabas"));
    la->addWidget(DBRadioGroupRespAbas);
    la->addWidget(new TLabel(QStringLiteral("Funcionário"), GroupBoxAbastecimento));
    la->addWidget(
        CriaCodigo(GroupBoxAbastecimento, QStringLiteral("clirespabasfunparcod"), 1, QString()), 1);
    GroupBoxAbastecimento->SetVisible(false);
    g.Linha(GroupBoxAbastecimento);

    auto *sorvani = new TGroupBox(QStringLiteral("Integração Sorvani"), TabCliente);
    sorvani->SetName(QStringLiteral("GroupBoxSorvani"));
    TGrade gs(sorvani, 4);
    gs.Adiciona(QStringLiteral("Cód.Contábil"), CriaEdit(sorvani, QStringLiteral("clicodcont")));
    gs.Adiciona(QStringLiteral("Cód.Histórico Contábil"),
                CriaEdit(sorvani, QStringLiteral("clicodhistcont"), 80));
    gs.Adiciona(QStringLiteral("Seq.Contábil"),
                CriaEdit(sorvani, QStringLiteral("cliseqcont"), 80));
    gs.Adiciona(QString(), CriaCheck(sorvani, QStringLiteral("parusaexportsorvani"),
                                     QStringLiteral("Usa Export. Sorvani")));
    g.Linha(sorvani);

    g.Adiciona(QStringLiteral("Cod. Cliente (Importação)"),
               CriaEdit(TabCliente, QStringLiteral("clicodcliimpor"), 90));
    g.Adiciona(QStringLiteral("Dt.Cadastro"),
               CriaEdit(TabCliente, QStringLiteral("cli_dt_cad"), 100));
    // The date is stamped by QueryCliBeforePost when the client is first saved, so it is shown but
    // not typed.
    EditCampo(QStringLiteral("cli_dt_cad"))->SetReadOnly(true);
    g.Adiciona(QStringLiteral("Observação da Nota Fiscal"),
               CriaEdit(TabCliente, QStringLiteral("cliobsnf")));
    // cliobs is a read-only field, so the memo is not bound to it. CarregaTextosLivres brings the
    // text in and GravaTextosLivres writes it back; the two reference edits and the block note on
    // the other pages work the same way.
    MemoCliObs = new TMemo(TabCliente);
    MemoCliObs->SetName(QStringLiteral("MemoCliObs"));
    MemoCliObs->setMaximumHeight(60);
    g.Adiciona(QStringLiteral("Observação"), MemoCliObs, 3);
    g.Fim();
}

void TFormCli::MontaPaginaEnderecos()
{
    auto *raiz = new QVBoxLayout(TabEnderecos);
    auto *entrega = new TGroupBox(QStringLiteral("Endereço de Entrega"), TabEnderecos);
    entrega->SetName(QStringLiteral("GroupBoxEntrega"));
    TGrade ge(entrega, 3);
    ge.Adiciona(QStringLiteral("Rua"), CriaEdit(entrega, QStringLiteral("cliruaent")));
    ge.Adiciona(QStringLiteral("Número"), CriaEdit(entrega, QStringLiteral("clinroent"), 90));
    ge.Adiciona(QStringLiteral("Bairro"), CriaEdit(entrega, QStringLiteral("clibaient")));
    ge.Adiciona(QStringLiteral("Município"),
                CriaCodigo(entrega, QStringLiteral("climuncodent"), 2, QString()), 2);
    ge.Adiciona(QStringLiteral("CEP"), CriaEdit(entrega, QStringLiteral("clicepent"), 110));
    ge.Adiciona(QStringLiteral("Fone"), CriaEdit(entrega, QStringLiteral("clifoneent")));
    ge.Adiciona(QStringLiteral("Fone 2"), CriaEdit(entrega, QStringLiteral("clifaxent")));
    ge.Adiciona(QStringLiteral("Contato"), CriaEdit(entrega, QStringLiteral("clicontent")));
    ge.Adiciona(QStringLiteral("Insc. Est. P/Endereço de Entrega"),
                CriaEdit(entrega, QStringLiteral("cli_ie_ent")));
    EditCliRefEnt = new TEdit(entrega);
    EditCliRefEnt->SetName(QStringLiteral("EditCliRefEnt"));
    ge.Adiciona(QStringLiteral("Referência"), EditCliRefEnt, 2);
    ge.Adiciona(QStringLiteral("Latitude"), CriaEdit(entrega, QStringLiteral("clilatitude")));
    ge.Adiciona(QStringLiteral("Longitude"), CriaEdit(entrega, QStringLiteral("clilongitude")));
    ge.Adiciona(QStringLiteral("Horário de Entrega"),
                CriaEdit(entrega, QStringLiteral("clihoraent")));
    ge.Adiciona(QString(), CriaCheck(entrega, QStringLiteral("clientsab"),
                                     QStringLiteral("Aceita Entrega no Sábado")));
    ge.Fim();
    raiz->addWidget(entrega);

    auto *cobranca = new TGroupBox(QStringLiteral("Endereço de Cobrança"), TabEnderecos);
    cobranca->SetName(QStringLiteral("GroupBoxCobranca"));
    TGrade gc(cobranca, 3);
    gc.Adiciona(QStringLiteral("Rua"), CriaEdit(cobranca, QStringLiteral("cliruacob")));
    gc.Adiciona(QStringLiteral("Número"), CriaEdit(cobranca, QStringLiteral("clinrocob"), 90));
    gc.Adiciona(QStringLiteral("Bairro"), CriaEdit(cobranca, QStringLiteral("clibaicob")));
    gc.Adiciona(QStringLiteral("Município"),
                CriaCodigo(cobranca, QStringLiteral("climuncodcob"), 2, QString()), 2);
    gc.Adiciona(QStringLiteral("CEP"), CriaEdit(cobranca, QStringLiteral("clicepcob"), 110));
    gc.Adiciona(QStringLiteral("Fone"), CriaEdit(cobranca, QStringLiteral("clifonecob")));
    gc.Adiciona(QStringLiteral("Fone 2"), CriaEdit(cobranca, QStringLiteral("clifaxcob")));
    gc.Adiciona(QStringLiteral("Contato"), CriaEdit(cobranca, QStringLiteral("clicontcob")));
    TDBEdit *email = CriaEdit(cobranca, QStringLiteral("cliemailcob"));
    email->SetHint(QStringLiteral("Para mais de um e-mail, separe-os por \";\""));
    gc.Adiciona(QStringLiteral("E-mail"), email);
    EditCliRefCob = new TEdit(cobranca);
    EditCliRefCob->SetName(QStringLiteral("EditCliRefCob"));
    gc.Adiciona(QStringLiteral("Referência"), EditCliRefCob, 2);
    gc.Fim();
    raiz->addWidget(cobranca);

    auto *copia = new QWidget(TabEnderecos);
    auto *lc = new QHBoxLayout(copia);
    lc->addWidget(new TLabel(QStringLiteral("Repetir Endereço Comercial"), copia));
    ComboCopiaEndereco = new TComboBox(copia);
    ComboCopiaEndereco->SetName(QStringLiteral("ComboCopiaEndereco"));
    ComboCopiaEndereco->SetStyle(csDropDownList);
    // The position carries the meaning: 0 copies nothing, 1 the delivery address, 2 the billing
    // address and 3 both. RepeteEnderecoComercial and the letters saved in clicopiaendereco count
    // on this order.
    for (const char *item : {"Não Repetir", "Entrega", "Cobrança", "Entrega e Cobrança"})
        ComboCopiaEndereco->Items().Add(Txt(item));
    ComboCopiaEndereco->SetItemIndex(0);
    // The copy writes into the client's fields, so it waits until both rows are being edited.
    // Outside an edit the choice changes nothing but the box itself.
    ComboCopiaEndereco->OnSelect = {this, [this](QObject *) {
                                        if (QueryCli->EmEdicao() && QueryPar->EmEdicao())
                                            RepeteEnderecoComercial();
                                    }};
    lc->addWidget(ComboCopiaEndereco);
    lc->addStretch(1);
    raiz->addWidget(copia);
    raiz->addStretch(1);
}

void TFormCli::MontaPaginaCarteira()
{
    TGrade g(TabCarteira, 1);
    g.Adiciona(QStringLiteral("Localidade"),
               CriaCodigo(TabCarteira, QStringLiteral("cliloccod"), 1, QStringLiteral("formloc")));
    g.Adiciona(QStringLiteral("Área de Venda"),
               CriaCodigo(TabCarteira, QStringLiteral("cli_av_codigo"), 1,
                          QStringLiteral("formarea_venda")));
    g.Adiciona(QStringLiteral("Promotor"), CriaCodigo(TabCarteira, QStringLiteral("clipromparcod"),
                                                      1, QStringLiteral("formprom")));
    g.Adiciona(QStringLiteral("Grupo"), CriaCodigo(TabCarteira, QStringLiteral("cli_cg_codigo"), 1,
                                                   QStringLiteral("formcliente_grupo")));
    g.Adiciona(QStringLiteral("RCA"), CriaCodigo(TabCarteira, QStringLiteral("clircaparcod"), 1,
                                                 QStringLiteral("formrca")));
    QWidget *livro = CriaCodigo(TabCarteira, QStringLiteral("clilpcod"), 2, QString());
    g.Adiciona(QStringLiteral("Livro"), livro);
    livro->setVisible(false); // price books are set per company

    auto *visita = new TGroupBox(QStringLiteral("Visita Clientes"), TabCarteira);
    visita->SetName(QStringLiteral("GroupBoxVisita"));
    auto *lv = new QHBoxLayout(visita);
    const QList<std::pair<const char *, const char *>> dias = {
        {"cli_ate_seg", "Seg"}, {"cli_ate_ter", "Ter"}, {"cli_ate_qua", "Qua"},
        {"cli_ate_qui", "Qui"}, {"cli_ate_sex", "Sex"}, {"cli_ate_sab", "Sáb"},
        {"cli_ate_dom", "Dom"}};
    for (const auto &[coluna, texto] : dias)
        lv->addWidget(CriaCheck(visita, Txt(coluna), Txt(texto)));
    CheckTodos = new TCheckBox(visita);
    CheckTodos->SetName(QStringLiteral("CheckTodos"));
    CheckTodos->setText(QStringLiteral("Todos"));
    // Sets the seven day columns to S or N in one go, and does nothing outside an edit. The list
    // of days is captured by copy because it is a local variable of this method and the handler
    // runs long after.
    CheckTodos->OnClick = {this, [this, dias](QObject *) {
                               if (!QueryCli->EmEdicao())
                                   return;
                               const QString v = CheckTodos->Checked() ? QStringLiteral("S")
                                                                       : QStringLiteral("N");
                               for (const auto &dia : dias)
                                   QueryCli->FieldByName(Txt(dia.first)).SetAsString(v);
                           }};
    lv->addWidget(CheckTodos);
    lv->addWidget(new TLabel(QStringLiteral("Tipo"), visita));
    ComboTipoVisita = new TComboBox(visita);
    ComboTipoVisita->SetName(QStringLiteral("ComboTipoVisita"));
    ComboTipoVisita->SetStyle(csDropDownList);
    // The item's position is saved as cli_tipo_visita: 0 weekly, 1 odd fortnights, 2 even
    // fortnights. Changing the order would change the meaning of clients already saved.
    for (const char *item : {"Semanal", "Quinzenal Ímpar", "Quinzenal Par"})
        ComboTipoVisita->Items().Add(Txt(item));
    ComboTipoVisita->SetItemIndex(0);
    lv->addWidget(ComboTipoVisita);
    lv->addStretch(1);
    g.Linha(visita);
    g.Linha(PaineisListas->MontaVendedoresAlternativos(TabCarteira));
    g.Fim();
}

void TFormCli::MontaPaginaGerenciais()
{
    TGrade g(TabGerenciais, 3);
    g.Adiciona(QStringLiteral("Desconto (%)"),
               CriaEdit(TabGerenciais, QStringLiteral("cli_pv_desc")));
    EditCampo(QStringLiteral("cli_pv_desc"))
        ->SetHint(QStringLiteral("Desconto máximo para o cliente  em pedidos de venda"));
    g.Adiciona(QStringLiteral("Juros(%)"), CriaEdit(TabGerenciais, QStringLiteral("cli_pv_juros")));
    TDBCheckBox *usaJuros = CriaCheck(TabGerenciais, QStringLiteral("cli_usa_juros_desc"),
                                      QStringLiteral("Usa Desc/juros"));
    usaJuros->SetHint(QStringLiteral("Usa o controle de Desconto  e Juros  em pedido de venda"));
    g.Adiciona(QString(), usaJuros);
    g.Adiciona(QStringLiteral("% Bonif/Troca por Pedido"),
               CriaEdit(TabGerenciais, QStringLiteral("cli_perc_bon_troca_pv")));
    g.Adiciona(QStringLiteral("Prazo Máximo p/ Venda"),
               CriaEdit(TabGerenciais, QStringLiteral("clipz")));
    g.Adiciona(QStringLiteral("Desp.Boleto"),
               CriaEdit(TabGerenciais, QStringLiteral("clidespbol")));
    g.Adiciona(QStringLiteral("%Desc.Pontual.Boleto"),
               CriaEdit(TabGerenciais, QStringLiteral("cli_perc_desc_pontual_bol")));
    g.Adiciona(QStringLiteral("Outras Desp"), CriaEdit(TabGerenciais, QStringLiteral("cliodesp")));
    g.Adiciona(QStringLiteral("Vl.Mín Boleto"),
               CriaEdit(TabGerenciais, QStringLiteral("cli_valorminbol")));
    g.Adiciona(QStringLiteral("Vl.Mín Pedido"),
               CriaEdit(TabGerenciais, QStringLiteral("cli_valorminped")));
    g.Adiciona(QStringLiteral("% Desc.Financeiro"),
               CriaEdit(TabGerenciais, QStringLiteral("cli_perc_fin")));
    auto *tipoFin = new TDBRadioGroup(TabGerenciais);
    tipoFin->SetName(QStringLiteral("DBRadioGroupTipoPercFin"));
    tipoFin->SetCaption(QStringLiteral("Tipo Desc.Financeiro"));
    tipoFin->Items().Add(QStringLiteral("Nota"));
    tipoFin->Items().Add(QStringLiteral("Produtos"));
    tipoFin->Values().Add(QStringLiteral("N"));
    tipoFin->Values().Add(QStringLiteral("P"));
    tipoFin->SetColumns(2);
    tipoFin->SetDataSource(DsCli);
    tipoFin->SetDataField(QStringLiteral("cli_tipo_perc_fin"));
    g.Adiciona(QString(), tipoFin);
    g.Adiciona(QStringLiteral("Plano de Pagamento"),
               CriaCodigo(TabGerenciais, QStringLiteral("cli_plano_pagamento"), 1,
                          QStringLiteral("formpp")),
               3);
    g.Adiciona(QStringLiteral("Benefício"),
               CriaCodigo(TabGerenciais, QStringLiteral("clibenefcod"), 1, QString()), 3);
    g.Adiciona(QStringLiteral("Carteira"),
               CriaCodigo(TabGerenciais, QStringLiteral("cliclicartcod"), 1, QString()), 3);
    g.Adiciona(QStringLiteral("Operação da Nota Fiscal"),
               CriaCodigo(TabGerenciais, QStringLiteral("cliopnfcod"), 1, QString()), 3);

    auto *limite = new TGroupBox(QStringLiteral("Limite de Crédito"), TabGerenciais);
    limite->SetName(QStringLiteral("GroupBoxLimite"));
    TGrade gl(limite, 4);
    gl.Adiciona(QStringLiteral("Valor"), CriaEdit(limite, QStringLiteral("clilim")));
    gl.Adiciona(QStringLiteral("Dt.Registro"), CriaEdit(limite, QStringLiteral("clilimd")));
    gl.Adiciona(QStringLiteral("Dt.Venc"), CriaEdit(limite, QStringLiteral("clilimdvenc")));
    // Not bound to a field: AtualizaDadosFinanceiros fills it with a value the database computes
    // for the company and the client, so it shows the state of the last reload rather than a limit
    // being typed.
    EditValorDisponivel = new TEdit(limite);
    EditValorDisponivel->SetName(QStringLiteral("EditValorDisponivel"));
    EditValorDisponivel->SetReadOnly(true);
    EditValorDisponivel->SetTabStop(false);
    gl.Adiciona(QStringLiteral("Valor Disponível"), EditValorDisponivel);
    g.Linha(limite);

    auto *bloqueio = new TGroupBox(QStringLiteral("Bloqueio"), TabGerenciais);
    bloqueio->SetName(QStringLiteral("GroupBoxBloqueio"));
    TGrade gb(bloqueio, 4);
    gb.Adiciona(QString(),
                CriaCheck(bloqueio, QStringLiteral("clibloq"), QStringLiteral("Bloqueado")));
    gb.Adiciona(QStringLiteral("Data Bloqueio"), CriaEdit(bloqueio, QStringLiteral("clibloqd")));
    gb.Adiciona(QString(), CriaCheck(bloqueio, QStringLiteral("clibloqauto"),
                                     QStringLiteral("Bloqueio Automático")));
    gb.Adiciona(QString(), CriaCheck(bloqueio, QStringLiteral("clinegociacao"),
                                     QStringLiteral("Em Negociação")));
    gb.Adiciona(QStringLiteral("Data Negociação"),
                CriaEdit(bloqueio, QStringLiteral("clidtnegociacao")));
    EditCliBloqObs = new TEdit(bloqueio);
    EditCliBloqObs->SetName(QStringLiteral("EditCliBloqObs"));
    gb.Adiciona(QStringLiteral("Obs"), EditCliBloqObs, 3);
    g.Linha(bloqueio);

    auto *danfe = new QWidget(TabGerenciais);
    auto *ld = new QHBoxLayout(danfe);
    ld->setContentsMargins(0, 0, 0, 0);
    ld->addWidget(CriaCheck(danfe, QStringLiteral("cliimprimeparcelasdanfe"),
                            QStringLiteral("Imprime Parcelas no DANFE")));
    ld->addWidget(CriaCheck(danfe, QStringLiteral("cliimprimedatahorasaidadanfe"),
                            QStringLiteral("Imprime Data/Hora de Saída no DANFE")));
    ld->addWidget(CriaCheck(danfe, QStringLiteral("clicalcdebcred"),
                            QStringLiteral("Calcula Débito/Crédito")));
    TDBCheckBox *multa = CriaCheck(danfe, QStringLiteral("cli_usa_multa_remessa"),
                                   QStringLiteral("Envia Juros e Multa na Remessa"));
    // Shown only. A new client receives S from QueryCliNewRecord, and this box gives no way to
    // change it.
    multa->SetReadOnly(true);
    ld->addWidget(multa);
    g.Linha(danfe);

    auto *mensal = new TGroupBox(QStringLiteral("Mensalidade"), TabGerenciais);
    mensal->SetName(QStringLiteral("GroupBoxMensalidade"));
    TGrade gm(mensal, 3);
    gm.Adiciona(QStringLiteral("Dia do vencimento"),
                CriaEdit(mensal, QStringLiteral("clidiavenc")));
    gm.Adiciona(QStringLiteral("Qtde. Licenças"),
                CriaEdit(mensal, QStringLiteral("cliqtdelicencas")));
    gm.Adiciona(QStringLiteral("Qtde. RCAs"), CriaEdit(mensal, QStringLiteral("cliqtdercas")));
    g.Linha(mensal);

    RadioGroupSituacao = new TRadioGroup(TabGerenciais);
    RadioGroupSituacao->SetName(QStringLiteral("RadioGroupSituacao"));
    RadioGroupSituacao->SetCaption(QStringLiteral("Situação"));
    RadioGroupSituacao->Items().Add(QStringLiteral("Ativo"));
    RadioGroupSituacao->Items().Add(QStringLiteral("Inativo"));
    RadioGroupSituacao->SetColumns(2);
    RadioGroupSituacao->SetItemIndex(0);
    g.Linha(RadioGroupSituacao);

    auto *listas = new QWidget(TabGerenciais);
    auto *ll = new QHBoxLayout(listas);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(PaineisListas->MontaTiposCobranca(listas), 1);
    ll->addWidget(PaineisListas->MontaPlanosEspeciais(listas), 1);
    ll->addWidget(PaineisListas->MontaLivrosEmpresa(listas), 1);
    g.Linha(listas);
    g.Fim();
}

void TFormCli::MontaPaginaConsulta()
{
    auto *raiz = new QVBoxLayout(TabConsulta);
    PageControlConsulta = new TPageControl(TabConsulta);
    PageControlConsulta->SetName(QStringLiteral("PageControlConsulta"));
    MontaPaginasConsultaCliente(); // the client's pages before "Mov. Crédito"
    TabMovCredito = new TTabSheet(PageControlConsulta);
    TabMovCredito->SetName(QStringLiteral("TabMovCredito"));
    TabMovCredito->SetCaption(QStringLiteral("Mov. Crédito"));
    raiz->addWidget(PageControlConsulta);

    auto *lt = new QVBoxLayout(TabMovCredito);
    auto *filtros = new TGroupBox(QStringLiteral("Filtros"), TabMovCredito);
    filtros->SetName(QStringLiteral("GroupBoxFiltros"));
    auto *lf = new QHBoxLayout(filtros);
    lf->addWidget(new TLabel(QStringLiteral("Dt. Lanc."), filtros));
    DtLancIni = new TDateTimePicker(filtros);
    DtLancIni->SetName(QStringLiteral("DtLancIni"));
    lf->addWidget(DtLancIni);
    DtLancFim = new TDateTimePicker(filtros);
    DtLancFim->SetName(QStringLiteral("DtLancFim"));
    lf->addWidget(DtLancFim);
    CheckQualquerData = new TCheckBox(filtros);
    CheckQualquerData->SetName(QStringLiteral("CheckQualquerData"));
    CheckQualquerData->setText(QStringLiteral("Qualquer Data"));
    lf->addWidget(CheckQualquerData);
    RadioGroupTipoMov = new TRadioGroup(filtros);
    RadioGroupTipoMov->SetName(QStringLiteral("RadioGroupTipoMov"));
    RadioGroupTipoMov->SetCaption(QStringLiteral("Tipo"));
    for (const char *item : {"Todos", "Crédito", "Débito"})
        RadioGroupTipoMov->Items().Add(Txt(item));
    RadioGroupTipoMov->SetColumns(3);
    RadioGroupTipoMov->SetItemIndex(0);
    lf->addWidget(RadioGroupTipoMov);
    lf->addWidget(new TLabel(QStringLiteral("Funcionário"), filtros));
    EditFunCod = new TEdit(filtros);
    EditFunCod->SetName(QStringLiteral("EditFunCod"));
    EditFunCod->setMaximumWidth(80);
    lf->addWidget(EditFunCod);
    bbFun = new TSpeedButton(filtros);
    bbFun->SetName(QStringLiteral("bbFun"));
    bbFun->setText(QStringLiteral("..."));
    lf->addWidget(bbFun);
    EditFunDes = new TEdit(filtros);
    EditFunDes->SetName(QStringLiteral("EditFunDes"));
    EditFunDes->SetReadOnly(true);
    EditFunDes->SetTabStop(false);
    lf->addWidget(EditFunDes, 1);
    btSelecionar = new TButton(QStringLiteral("&Selecionar"), filtros);
    btSelecionar->SetName(QStringLiteral("btSelecionar"));
    lf->addWidget(btSelecionar);
    lt->addWidget(filtros);

    auto *mov = new TGroupBox(QStringLiteral("Movimentações"), TabMovCredito);
    mov->SetName(QStringLiteral("GroupBoxMovimentacoes"));
    auto *lm = new QVBoxLayout(mov);
    DBGridCliCred = new TDBGrid(mov);
    DBGridCliCred->SetName(QStringLiteral("DBGridCliCred"));
    DBGridCliCred->SetDataSource(DsCliCred);
    DBGridCliCred->SetReadOnly(true);
    DBGridCliCred->OnDrawColumnCell = {
        this,
        [this](QObject *, const QRect &rect, int dataCol, TColumn *column, TGridDrawState state) {
            // Before the first search the query has no fields, so the column is looked up in a way
            // that may return null. Debit rows are painted red, except in a selected cell, which
            // keeps the grid's own colours.
            const TField *tipo = QCliCred->FindField(QStringLiteral("clicredtipo"));
            if (tipo && tipo->AsString() == QLatin1String("D") && !state.testFlag(gdSelected))
                DBGridCliCred->Canvas().Font().SetColor(clRed);
            DBGridCliCred->DefaultDrawColumnCell(rect, dataCol, column, state);
        }};
    lm->addWidget(DBGridCliCred, 1);
    auto *credito = new QWidget(mov);
    auto *lc = new QHBoxLayout(credito);
    lc->addStretch(1);
    lc->addWidget(new TLabel(QStringLiteral("Crédito Atual:"), credito));
    DBEditClicred = new TDBEdit(credito);
    DBEditClicred->SetName(QStringLiteral("DBEditClicred"));
    DBEditClicred->SetDataSource(DsCli);
    DBEditClicred->SetDataField(QStringLiteral("clicred"));
    DBEditClicred->SetReadOnly(true);
    lc->addWidget(DBEditClicred);
    lm->addWidget(credito);
    lt->addWidget(mov, 1);

    auto *impressao = new TGroupBox(QStringLiteral("Impressão"), TabMovCredito);
    impressao->SetName(QStringLiteral("GroupBoxImpressao"));
    auto *li = new QHBoxLayout(impressao);
    btExportar = new TButton(QStringLiteral("Exportar"), impressao);
    btExportar->SetName(QStringLiteral("btExportar"));
    li->addWidget(btExportar);
    li->addStretch(1);
    lt->addWidget(impressao);

    MontaPaginaRelacao(); // "Relação", the last one
}

void TFormCli::CriaLookups()
{
    auto callback = [this](QObject *s, int tipo, QString &sql) { MontaSQLLookup(s, tipo, sql); };
    // The descriptions' map holds the codes built by CriaCodigo, each with an edit and a list
    // button under the same column. A plain edit from CriaEdit is not in it and gets no lookup.
    // The employee filter is built by hand and is therefore added by hand below.
    for (auto it = descricoes_.cbegin(); it != descricoes_.cend(); ++it)
        TCriadorLookup::Create(edits_.value(it.key()), it.value(), botoesLista_.value(it.key()),
                               callback);
    TCriadorLookup::Create(EditFunCod, {EditFunDes}, bbFun, callback);
}

// ---------------------------------------------------------------- lookups

QString TFormCli::SQLLookup(const QString &coluna, int tipo, int empresa, int rca)
{
    // Built here instead of standing in the table because the list depends on the company. It
    // offers active operations tied to that company, with opnfnat S, leaving out a fixed set of
    // types. The company is an int, so the joined text can only be a number.
    if (coluna == QLatin1String("cliopnfcod")) {
        const QString base =
            QStringLiteral(" from opnf join eol on eolopnfcod = opnfcod and eolempparcod = ") +
            QString::number(empresa) +
            QStringLiteral(" where opnftopnfcod not in ('DF','TF','CT','SE','ST') and opnfsit = "
                           "'A' and opnfnat='S' ");
        const QString descricao = QStringLiteral(
            "cast(opnfdes||' - '||coalesce(opnfsta,'') as varchar(254)) as Descrição");
        if (tipo == 1)
            return QStringLiteral("select ") + descricao + base + QStringLiteral("and opnfcod=:0");
        return QStringLiteral("select opnfcod,") + descricao + base +
               QStringLiteral("and cast(opnfdes||' - '||coalesce(opnfsta,'') as varchar(254)) "
                              "like :0 order by Descrição");
    }
    // The client's own RCA cannot also be an alternative: with rca 12 the join gains "and
    // rcaparcod <> 12", and with 0, no RCA yet, the condition is left out. The text stops inside
    // the join condition, so whatever is appended has to begin with "and".
    if (coluna == QLatin1String("rcaalternativo")) {
        const QString prefixo =
            QStringLiteral("select pardes from rca join par on rcaparcod=parcod ") +
            (rca > 0 ? QStringLiteral(" and rcaparcod <> ") + QString::number(rca) : QString());
        if (tipo == 1)
            return prefixo + QStringLiteral(" and parsit='A' where parcod=:0");
        return QStringLiteral("select parcod,pardes from rca join par on rcaparcod=parcod ") +
               (rca > 0 ? QStringLiteral(" and rcaparcod <> ") + QString::number(rca) : QString()) +
               QStringLiteral(" and parsit='A' where pardes like :0 order by pardes");
    }
    // Kind 1 returns the description statement and any other value the listing. A name missing
    // from the table gives an empty text, so a code edit added to the screen also needs its entry
    // there.
    for (const TLookup &l : Lookups)
        if (coluna == Txt(l.Coluna))
            return Txt(tipo == 1 ? l.Descricao : l.Listagem);
    return QString();
}

void TFormCli::MontaSQLLookup(QObject *sender, int tipo, QString &sql)
{
    // The request may come from the edit or from its list button. An edit gives its column
    // directly, and a button is traced back through the map that CriaCodigo filled. The employee
    // filter's button is not in that map and has its own case. Anything else goes by object name,
    // which is how unbound filter edits reach their statements.
    QString coluna;
    if (auto *edit = qobject_cast<TDBEdit *>(sender))
        coluna = edit->DataField();
    else if (auto *botao = qobject_cast<TSpeedButton *>(sender)) {
        for (auto it = botoesLista_.cbegin(); it != botoesLista_.cend(); ++it)
            if (it.value() == botao)
                coluna = it.key();
        if (botao == bbFun)
            coluna = QStringLiteral("EditFunCod");
    } else if (sender)
        coluna = sender->objectName();
    // The RCA is taken from the row on screen, typed changes included, so the list of alternatives
    // follows an RCA that is not saved yet. With the query closed it is 0 and excludes nobody.
    const int rca =
        QueryCli->Active() ? QueryCli->FieldByName(QStringLiteral("clircaparcod")).AsInteger() : 0;
    sql = SQLLookup(coluna, tipo, Sessao.CodigoEmpresa, rca);
}

// ---------------------------------------------------------------- form

QString TFormCli::ConfEmpresa(const QString &coluna) const
{
    // The column name comes from this screen's code, never from the user.
    return VarToStr(RetornaValorSQL(QStringLiteral("select ") + coluna +
                                        QStringLiteral(" from conf where confempparcod = :0"),
                                    Sessao.CodigoEmpresa));
}

void TFormCli::FormCreate(QObject *)
{
    FormCli = this;
    InstalaMostraExcecao();
    // Asked once, when the form is created, and reused by the control states and the save. A right
    // granted while the form is open takes effect the next time the form is created.
    privilegioGerencial_ = ModeloPrivAcaoUsuario::AlterarDadoGerencialCliente();
    const bool gado = ConfEmpresa(QStringLiteral("conf_usa_clicabecas_gado")) == QLatin1String("S");
    PanelCabecasGado->SetVisible(gado);
    const QDate hoje = DataHoraServidor().date();
    DtLancIni->SetDate(hoje);
    DtLancFim->SetDate(hoje);
    PageControlConsulta->SetActivePageIndex(0);
}

void TFormCli::FormShow(QObject *)
{
    PageControl1->SetActivePageIndex(pgCliente);
    // Opens the party on code 0, the value a party has before a real code is drawn, so the form
    // appears with an open query and no client chosen.
    QueryPar->Close();
    QueryPar->Params()[0].SetValue(Variant(0));
    QueryPar->Open();
    GroupBoxAbastecimento->SetVisible(ConfEmpresa(QStringLiteral("conf_usa_abastecimento")) ==
                                      QLatin1String("S"));
    const bool importacao =
        ConfEmpresa(QStringLiteral("conf_usa_clicodcliimpor")) == QLatin1String("S");
    EditCampo(QStringLiteral("clicodcliimpor"))->SetVisible(importacao);
    AtualizaControles();
}

void TFormCli::FormClose(QObject *, TCloseAction &)
{
    CancelaBuscasCEP();
    // Only the user's own mark is cleared: a viewer never frees another user's client. The
    // client shown last (the dataset is already closed by now).
    const int codigo = codigoMostrado_;
    if (codigo > 0)
        MarcaRegistroEmEdicao(false, QStringLiteral("cliente"), codigo,
                              RetornaFuncionarioUsuario().AsInteger());
}

bool TFormCli::Editando() const
{
    // Either row counts. In the middle of a save the client row is posted from inside the party's
    // before-post step, so for a moment one is back to browsing while the other is still being
    // edited.
    return QueryCli->EmEdicao() || QueryPar->EmEdicao();
}

bool TFormCli::Inserindo() const
{
    return QueryPar->State() == dsInsert || QueryCli->State() == dsInsert;
}

int TFormCli::CodigoCliente() const
{
    // The result 0 stands for a closed query, an empty one, and a new client whose code has not
    // been drawn. Callers test for a value above 0 and so treat the three alike.
    if (!QueryCli->Active() || QueryCli->IsEmpty())
        return 0;
    return QueryCli->FieldByName(QStringLiteral("cliparcod")).AsInteger();
}

void TFormCli::AtualizaPainelMatriz()
{
    PanelMatriz->SetVisible(QueryCli->Active() &&
                            QueryCli->FieldByName(QStringLiteral("clista")).AsString() ==
                                QLatin1String("F"));
}

void TFormCli::AtualizaControles()
{
    Cadastro()->AtualizaToolbar();
    const bool editando = Editando();
    for (TSpeedButton *b : std::as_const(botoesLista_))
        b->SetEnabled(editando);
    for (TSpeedButton *b : std::as_const(botoesMais_))
        b->SetEnabled(editando);
    bbConsultar->SetEnabled(editando);
    EditCliRefEnt->SetReadOnly(!editando);
    EditCliRefCob->SetReadOnly(!editando);
    MemoCliObs->SetReadOnly(!editando);
    EditCliBloqObs->SetReadOnly(!editando);
    // The order counts. The loops above open the list and "+" buttons as a whole, and the next two
    // calls close again those that the supply rule or the management privilege forbids. Run
    // earlier, their work would be undone by the loops.
    AtualizaResponsavelAbastecimento();
    HabilitaControlesGerenciais();
    PaineisListas->AtualizaEstado();
    AtualizaEdicaoEstoqueCliente(); // consultation pages
}

void TFormCli::HabilitaControlesGerenciais()
{
    QList<QWidget *> privilegiados;
    // A column may be an edit or a check box, so each name is tried in both maps. A lookup that
    // finds nothing yields null and is skipped.
    for (const char *coluna : ColunasPrivilegio) {
        if (QWidget *w = edits_.value(Txt(coluna)))
            privilegiados << w;
        if (QWidget *w = checks_.value(Txt(coluna)))
            privilegiados << w;
    }
    HabilitaControles(privilegiados, privilegioGerencial_);

    // The edits and boxes above depend on the privilege alone, as their data source already
    // follows the edit state. Buttons and the status group have no data source, so the edit state
    // is added for them here.
    const bool usaveis = Editando() && privilegioGerencial_;
    QList<QWidget *> listas;
    for (const char *coluna : {"cli_plano_pagamento", "clibenefcod", "cliclicartcod", "cliopnfcod"})
        listas << botoesLista_.value(Txt(coluna));
    listas << botoesMais_.value(QStringLiteral("cli_plano_pagamento"));
    HabilitaControles(listas, usaveis);
    RadioGroupSituacao->SetEnabled(usaveis);
}

void TFormCli::ClistaChange(TField &campo)
{
    if (!Editando())
        return;
    // An existing head office of other clients cannot become a branch.
    if (QueryCli->State() == dsEdit && campo.AsString() == QLatin1String("F") &&
        ExisteRegistroSQL(
            QStringLiteral("select cliparcodm from cli where clista = 'F' and cliparcodm=:0"),
            CodigoCliente())) {
        // Reached when a branch row names this client in cliparcodm. Only an existing client is
        // asked, because a new one still has code 0 and no branch can point to it yet. The status
        // goes back to M and the save is not held up.
        MostraMensagem(QStringLiteral("Este cliente não pode ser filial, pois é matriz de outro "
                                      "cliente."),
                       MENS_INFORMACAO);
        campo.SetAsString(QStringLiteral("M"));
        return;
    }
    AtualizaPainelMatriz();
}

void TFormCli::AtualizaResponsavelAbastecimento()
{
    // The employee only when the supply is the employee's (2); cleared otherwise.
    const bool funcionario =
        QueryCli->Active() && QueryCli->FieldByName(QStringLiteral("clirespabas")).AsInteger() == 2;
    // The field is declared by CriaDataSets and exists even with the query closed. That lets this
    // method run from AtualizaControles before a client has been opened.
    TField &responsavel = QueryCli->FieldByName(QStringLiteral("clirespabasfunparcod"));
    // Going from 2 to 0 or 1 empties the employee, so no leftover code is saved. The null test
    // matters because the method runs at every refresh, and without it an edited row would be
    // written to each time.
    if (!funcionario && Editando() && !responsavel.IsNull())
        responsavel.Clear();
    EditCampo(QStringLiteral("clirespabasfunparcod"))->SetEnabled(funcionario && Editando());
    BotaoLista(QStringLiteral("clirespabasfunparcod"))->SetEnabled(funcionario && Editando());
}

// ---------------------------------------------------------------- free texts

void TFormCli::CarregaTextosLivres()
{
    TTextosLivres &t = TextosLivres();
    const int codigo = CodigoCliente();
    if (codigo > 0) {
        // The fields are read by position, so the order of the columns in this statement has to
        // match the four assignments below.
        auto q = AbreConsultaSQL(
            QStringLiteral("Select clirefent,clirefcob,clibloqobs,cliobs from cli where "
                           "cliparcod = :0"),
            codigo);
        t.RefEnt = q->Fields(0).AsString();
        t.RefCob = q->Fields(1).AsString();
        t.BloqObs = q->Fields(2).AsString();
        t.Obs = q->Fields(3).AsString();
    } else {
        // With no client, or one without a code yet, the remembered texts are emptied along with
        // the controls. A new client thus starts blank, and anything typed differs from the
        // remembered text and is saved.
        t = TTextosLivres();
    }
    EditCliRefEnt->SetText(t.RefEnt);
    EditCliRefCob->SetText(t.RefCob);
    EditCliBloqObs->SetText(t.BloqObs);
    MemoCliObs->SetText(t.Obs);
}

void TFormCli::GravaTextosLivres()
{
    TTextosLivres &t = TextosLivres();
    // Read from the field at this late point because GravaTransacao has by then put the real code
    // into a new client's row and applied it. Earlier the code would be 0 and the updates would
    // match nothing.
    const int codigo = QueryCli->FieldByName(QStringLiteral("cliparcod")).AsInteger();
    const struct
    {
        QString Texto;
        QString *Lembrado;
        const char *SQL;
    } textos[] = {
        {EditCliRefEnt->Text(), &t.RefEnt, "update cli set clirefent = :0 where cliparcod = :1"},
        {EditCliRefCob->Text(), &t.RefCob, "update cli set clirefcob = :0 where cliparcod = :1"},
        {MemoCliObs->Text(), &t.Obs, "update cli set cliobs = :0 where cliparcod = :1"},
        {EditCliBloqObs->Text(), &t.BloqObs, "update cli set clibloqobs = :0 where cliparcod = :1"},
    };
    // Only texts that differ from the remembered ones are sent. A client saved without touching
    // any of them costs no extra statement, and a text another user changed meanwhile is not
    // overwritten by an unchanged one here.
    for (const auto &texto : textos)
        if (texto.Texto != *texto.Lembrado)
            ExecutaSQL(Txt(texto.SQL), VarArrayOf({Variant(texto.Texto), Variant(codigo)}));
    // Remembered once the transaction commits.
    const TTextosLivres novos{EditCliRefEnt->Text(), EditCliRefCob->Text(), EditCliBloqObs->Text(),
                              MemoCliObs->Text()};
    // After a rollback the old texts remain as the baseline, so the next attempt finds the same
    // differences and writes them again. The new texts are captured by value, since the controls
    // may show something else when the commit comes.
    TControleTransacao::AposConfirmar([novos] { TextosLivres() = novos; });
}

// ---------------------------------------------------------------- management data

void TFormCli::AtualizaDadosFinanceiros()
{
    // With no party loaded the group shows "Ativo", which is also what a new party gets in parsit.
    // Any letter other than A in an existing row shows as "Inativo".
    const bool ativo =
        !QueryPar->Active() || QueryPar->IsEmpty() ||
        QueryPar->FieldByName(QStringLiteral("parsit")).AsString() == QLatin1String("A");
    RadioGroupSituacao->SetItemIndex(ativo ? 0 : 1);
    const int codigo = CodigoCliente();
    if (codigo <= 0) {
        EditValorDisponivel->Clear();
        return;
    }
    // NULL for a party that is not a client yet: nothing to show.
    const std::optional<Variant> valor =
        RetornaLinhaSQL(QStringLiteral("select f_calc_clilimdisp(:0,:1)"),
                        VarArrayOf({Sessao.CodigoEmpresa, codigo}));
    EditValorDisponivel->SetText(valor && !valor->IsNull()
                                     ? FormatFloat(QStringLiteral("#,##0.00"), valor->AsFloat())
                                     : QString());
}

void TFormCli::GuardaDadosGerenciais()
{
    auto campo = [this](const char *c) -> TField & { return QueryCli->FieldByName(Txt(c)); };
    // Without a current row the snapshot goes back to its defaults. A row being inserted counts as
    // present even in an otherwise empty dataset, so a new client is compared with the values it
    // started with.
    if (!QueryCli->Active() || (QueryCli->IsEmpty() && QueryCli->State() != dsInsert)) {
        cliDGLog_ = TCliDGLog();
        return;
    }
    cliDGLog_.Limite = campo("clilim").AsFloat();
    cliDGLog_.Bloqueado = campo("clibloq").AsString();
    cliDGLog_.Negociacao = campo("clinegociacao").AsString();
    cliDGLog_.PlanoPagamento = campo("cli_plano_pagamento").AsInteger();
    cliDGLog_.DescontoMaximo = campo("cli_pv_desc").AsFloat();
    cliDGLog_.PercBonTroca = campo("cli_perc_bon_troca_pv").AsFloat();
}

void TFormCli::GravaLogDadosGerenciais()
{
    auto campo = [this](const char *c) -> TField & { return QueryCli->FieldByName(Txt(c)); };
    const bool tiposCobranca =
        EtapasListas.TiposCobrancaAlterados && EtapasListas.TiposCobrancaAlterados();
    // The snapshot comes from the same fields, so values nobody touched compare equal exactly,
    // decimals included. One difference, or a change in the charge types, is enough to write a
    // full line with all the values as they are now.
    const bool mudou = campo("clilim").AsFloat() != cliDGLog_.Limite ||
                       campo("clibloq").AsString() != cliDGLog_.Bloqueado ||
                       campo("clinegociacao").AsString() != cliDGLog_.Negociacao ||
                       campo("cli_plano_pagamento").AsInteger() != cliDGLog_.PlanoPagamento ||
                       campo("cli_pv_desc").AsFloat() != cliDGLog_.DescontoMaximo ||
                       campo("cli_perc_bon_troca_pv").AsFloat() != cliDGLog_.PercBonTroca ||
                       tiposCobranca;
    if (!mudou)
        return;
    // The limit to the nearest whole number, a half going to the even neighbour.
    const int modo = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double limite = std::nearbyint(campo("clilim").AsFloat());
    std::fesetround(modo);
    // This runs after the rows have been applied, so cliparcod holds the real code even for a new
    // client. It belongs to the save's transaction: a later failure takes the log line back as
    // well.
    ExecutaSQL(
        QStringLiteral(
            " insert into clidglog (clidglogempparcod, clidglogcliparcod, clidglogdata, "
            "clidglogfunparcod, clidgloglim, clidglogbloq, clidglognegociacao, clidglogplpgcod, "
            "clidglogtc, clidglogpvdesc, clidglogpercbontroca) values "
            "(:0,:1,:2,:3,:4,:5,:6,:7,:8,:9,:10)"),
        VarArrayOf({Variant(Sessao.CodigoEmpresa), campo("cliparcod").Value(),
                    Variant(DataHoraServidor()), RetornaFuncionarioUsuario(), Variant(limite),
                    campo("clibloq").Value(), campo("clinegociacao").Value(),
                    campo("cli_plano_pagamento").Value(),
                    Variant(tiposCobranca ? QStringLiteral("S") : QStringLiteral("N")),
                    campo("cli_pv_desc").Value(), campo("cli_perc_bon_troca_pv").Value()}));
}

// ---------------------------------------------------------------- document

void TFormCli::VerificaCNPJIERepetido()
{
    if (!QueryPar->Active() || QueryPar->IsEmpty())
        return;
    const QString documento = QueryPar->FieldByName(QStringLiteral("parcnpjcpf")).AsString();
    const QString ie = QueryPar->FieldByName(QStringLiteral("parierg")).AsString();
    // The search needs both values, so it waits until the second one has been typed. It only
    // warns; the refusal comes at save time from VerificaDocumentoRepetido.
    if (documento.isEmpty() || ie.isEmpty() || documento == QLatin1String("*"))
        return;
    if (ConfEmpresa(QStringLiteral("conf_permite_cpf_repetido")) != QLatin1String("S"))
        return;
    // The document goes through the same reduction that a new one gets before it is stored, so the
    // two forms can be compared. The current party is left out by its code, which is 0 for a new
    // one.
    auto q = AbreConsultaSQL(
        QStringLiteral("select cliparcod,pardes,parfan from cli join par on parcod = cliparcod "
                       "and parcnpjcpf = :0 and parierg =:1 and parcod <> :2 limit 1"),
        VarArrayOf({Variant(ExtraiAlfanumericosMaiusculos(documento)), Variant(ie),
                    Variant(QueryPar->FieldByName(QStringLiteral("parcod")).AsInteger())}));
    if (q->IsEmpty())
        return;
    MostraMensagem(QStringLiteral("Já existe um cliente com esse CNPJ e essa Inscrição "
                                  "Estadual.\r\nCodigo: ") +
                       q->Fields(0).AsString() + QStringLiteral("\r\n") +
                       QStringLiteral("Razão :") + q->Fields(1).AsString(),
                   MENS_ADVERTENCIA);
    EditCampo(QStringLiteral("parierg"))->SetFocus();
}

// ---------------------------------------------------------------- party dataset

void TFormCli::QueryParNewRecord(TDataSet &dataSet)
{
    TField &documento = dataSet.FieldByName(QStringLiteral("parcnpjcpf"));
    FocaCampoCodigo(&documento);
    // QueryParAfterScroll gives the field a mask that suits the party on show. It is removed for a
    // new party, whose document may be a person's or a company's and so of another length.
    documento.SetEditMask(QString());
    // 0 means that no code has been drawn. QueryParBeforePost tests for it and draws one only
    // then, so the value must not be replaced by another placeholder.
    dataSet.FieldByName(QStringLiteral("parcod")).SetAsInteger(0);
    dataSet.FieldByName(QStringLiteral("parsit")).SetAsString(QStringLiteral("A"));
}

void TFormCli::QueryParAfterInsert(TDataSet &)
{
    if (!QueryCli->Active())
        QueryCli->Open();
    // The client row is inserted after the party's so that QueryCliNewRecord can copy the party's
    // code. The state is tested because a second insert would begin yet another row.
    if (QueryCli->State() != dsInsert)
        QueryCli->Insert();
}

void TFormCli::QueryParAfterEdit(TDataSet &)
{
    // A client row that is already being inserted or edited is left alone; only one at rest is
    // brought into the edit.
    if (QueryCli->State() == dsBrowse)
        QueryCli->Edit();
}

void TFormCli::RepeteEnderecoComercial()
{
    const int copia = ComboCopiaEndereco->ItemIndex();
    // The box gives -1 when nothing is selected and 0 for "Não Repetir", and neither copies
    // anything. The client row must be in edit, because the copy sets its fields.
    if (copia <= 0 || copia > 3 || !QueryPar->Active() || !QueryCli->EmEdicao())
        return;
    auto par = [this](const char *c) { return QueryPar->FieldByName(Txt(c)).Value(); };
    auto texto = [this](const char *c) { return QueryPar->FieldByName(Txt(c)).AsString(); };
    // Phone and fax: DDD and number without a separator, empty when the number is.
    auto fone = [&texto](const char *ddd, const char *numero) {
        // DDD 11 with number 5550100 gives 115550100. A DDD with no number gives null, so the
        // target is emptied rather than left holding an area code alone.
        const QString n = texto(numero);
        return n.isEmpty() ? Variant() : Variant(texto(ddd) + n);
    };
    // The municipality's name and state are copied from the edits already on the screen, which
    // saves a query. The shorter of the two lists sets the limit, so a target with fewer
    // descriptions is handled too.
    auto copiaDescricoes = [this](const QString &destino) {
        const QList<QWidget *> origem = DescricoesCampo(QStringLiteral("parmuncod"));
        const QList<QWidget *> alvo = DescricoesCampo(destino);
        for (int i = 0; i < qMin(origem.size(), alvo.size()); ++i) {
            auto *de = qobject_cast<TEdit *>(origem[i]);
            auto *para = qobject_cast<TEdit *>(alvo[i]);
            if (de && para)
                para->SetText(de->Text());
        }
    };
    // The two lists are not quite alike: delivery also takes the state registration, billing also
    // takes the e-mail. The values are read here, before any target field is written.
    const struct
    {
        const char *Destino;
        Variant Valor;
    } entrega[] = {{"cliruaent", par("parrua")},
                   {"clibaient", par("parbai")},
                   {"clicepent", par("parcep")},
                   {"climuncodent", par("parmuncod")},
                   {"clifoneent", fone("pardddfone", "parfone")},
                   {"clifaxent", fone("pardddfax", "parfax")},
                   {"cli_ie_ent", par("parierg")},
                   {"clinroent", par("parnro")}},
      cobranca[] = {{"cliruacob", par("parrua")},
                    {"clibaicob", par("parbai")},
                    {"clicepcob", par("parcep")},
                    {"climuncodcob", par("parmuncod")},
                    {"clifonecob", fone("pardddfone", "parfone")},
                    {"clifaxcob", fone("pardddfax", "parfax")},
                    {"cliemailcob", par("paremail")},
                    {"clinrocob", par("parnro")}};
    // Choice 3 satisfies this condition and the next one, so both blocks run.
    if (copia == 1 || copia == 3) {
        for (const auto &c : entrega)
            QueryCli->FieldByName(Txt(c.Destino)).SetValue(c.Valor);
        copiaDescricoes(QStringLiteral("climuncodent"));
    }
    if (copia == 2 || copia == 3) {
        for (const auto &c : cobranca)
            QueryCli->FieldByName(Txt(c.Destino)).SetValue(c.Valor);
        copiaDescricoes(QStringLiteral("climuncodcob"));
    }
}

void TFormCli::QueryParBeforePost(TDataSet &dataSet)
{
    auto campo = [&dataSet](const char *c) -> TField & { return dataSet.FieldByName(Txt(c)); };
    auto cli = [this](const char *c) -> TField & { return QueryCli->FieldByName(Txt(c)); };
    // A party whose first save was refused returns in edit state but is still an insert for the
    // cache, so both are tested. The steps below then treat the retry as a new party again.
    const bool novo = dataSet.State() == dsInsert || dataSet.UpdateStatus() == usInserted;

    // The address is copied before any check because the client's delivery and billing fields are
    // required. Copied later, they would be refused as empty although the user had asked for the
    // copy.
    if (EtapasListas.AplicaCopiaEndereco)
        EtapasListas.AplicaCopiaEndereco();
    TField &documento = campo("parcnpjcpf");
    // Only a new party's document is reduced to its letters and digits, and the single * is kept
    // as it is. An existing document is saved as stored.
    if (novo && documento.AsString() != QLatin1String("*"))
        documento.SetAsString(ExtraiAlfanumericosMaiusculos(documento.AsString()));

    if (ConfEmpresa(QStringLiteral("conf_permite_cpf_repetido")) == QLatin1String("S")) {
        VerificaDocumentoRepetido(documento, campo("parierg"), cli("cli_ie_ent"),
                                  Variant(campo("parcod").AsInteger()));
    }

    // These two demands are made of existing clients alone. A new client can be saved without a
    // payment plan, and for a user without the management privilege the step further down looks
    // for one.
    if (!novo) {
        if (EtapasListas.VerificaLivros)
            EtapasListas.VerificaLivros();
        Validar::CampoPreenchidoMaiorQueZero(cli("cli_plano_pagamento"),
                                             QStringLiteral("Informe o plano de pagamento padrão"));
    }

    // The time is read once, so a new party has exactly the same moment as its creation and as its
    // last change.
    const QDateTime agora = DataHoraServidor();
    campo("pardua").SetAsDateTime(agora);
    if (novo)
        campo("pardcad").SetAsDateTime(agora);

    // Users without the management privilege get the plan without instalments.
    if (!privilegioGerencial_) {
        // Without such a plan the client keeps none (never a plan 0).
        if (cli("cli_plano_pagamento").IsNull() || cli("cli_plano_pagamento").AsInteger() == 0) {
            // The plan with the lowest code among those with no instalments is chosen. If there is
            // none the field is not touched, which keeps a 0 from being stored as if it were a
            // plan.
            const std::optional<Variant> plano = RetornaLinhaSQL(QStringLiteral(
                "select plpgcod from plpg where plpgnumparc <= 0 order by plpgcod limit 1"));
            if (plano)
                cli("cli_plano_pagamento").SetValue(*plano);
        }
        // The term is looked at apart from the plan, so a client with a plan but no term still
        // receives one. A new client normally has 15 from QueryCliNewRecord and is skipped here.
        if (cli("clipz").IsNull() || cli("clipz").AsInteger() == 0) {
            const std::optional<Variant> prazo = RetornaLinhaSQL(QStringLiteral(
                "select plpgpzmedio from plpg where plpgnumparc <= 0 order by plpgcod limit 1"));
            if (prazo && !prazo->IsNull())
                cli("clipz").SetValue(*prazo);
        }
    }

    campo("parsit").SetAsString(RadioGroupSituacao->ItemIndex() == 1 ? QStringLiteral("I")
                                                                     : QStringLiteral("A"));

    // This column is not in the list of declared fields, so the check of required fields below
    // does not know it. The test here also names the field, which lets the error lead the user to
    // it.
    if (campo("parcontricms").AsString().isEmpty())
        throw TExcecaoDataSet(QStringLiteral("Informe se o cliente é contribuinte de ICMS."), true,
                              &campo("parcontricms"));

    // The field and the edit's text: a code typed but not resolved counts as well.
    const QString textoMunicipio = EditCampo(QStringLiteral("parmuncod"))->Text().trimmed();
    const bool municipioCampo = ExisteRegistroSQL(
        QStringLiteral("select muncod from mun where muncod = :0"), campo("parmuncod").Value());
    bool ok = false;
    // A text such as "12a" leaves ok false and is refused, even when the field still holds a
    // municipality that exists. An empty text adds no test of its own, since the field has already
    // been checked above.
    const int municipioTexto = textoMunicipio.toInt(&ok);
    if (!municipioCampo ||
        (!textoMunicipio.isEmpty() &&
         (!ok || !ExisteRegistroSQL(QStringLiteral("select muncod from mun where muncod = :0"),
                                    municipioTexto))))
        throw TExcecaoDataSet(
            QStringLiteral("Não foi encontrado um município com o código informado."), true,
            &campo("parmuncod"));

    // Placed after the steps that fill fields in, so a value supplied by them counts as given.
    VerificaCamposObrigatorios(*DsPar);

    // The client row is posted while the party's own post is still waiting. If a check on the
    // client throws, the exception also stops the party's post, so the party is not queued without
    // a valid client.
    if (QueryCli->EmEdicao()) {
        if (cli("clista").AsString() != QLatin1String("M")) {
            if (cli("cliparcodm").IsNull() || cli("cliparcodm").AsInteger() == 0)
                throw TExcecaoDataSet(QStringLiteral("Informe a empresa matriz deste cliente."),
                                      true, &cli("cliparcodm"));
        } else {
            // A head office is its own head: cliparcodm repeats cliparcod. For a new client both
            // are still 0 at this point, and GravaTransacao writes the real code into both.
            cli("cliparcodm").SetValue(cli("cliparcod").Value());
        }
        QueryCli->Post();
    }

    // A row whose save was refused keeps the code it drew.
    if (novo && campo("parcod").AsInteger() == 0) {
        // Drawn after the party's and the client's checks have passed, so a refused form does not
        // use up a code. It has to come before the save commands are built, as parcod is their
        // key.
        campo("parcod").SetAsLargeInt(NovoCodigoParceiro());
    }
    MontaComandosGravacao(DsPar, QStringLiteral("par"), Variant(QStringLiteral("parcod")));
}

void TFormCli::QueryParAfterScroll(TDataSet &dataSet)
{
    // QueryCliAfterScroll also calls this by hand for a party that was not found, so an empty
    // dataset has to be handled: the mask is skipped and the descriptions are cleared.
    if (dataSet.Active() && !dataSet.IsEmpty())
        AplicaMascaraCPFCNPJ(dataSet.FieldByName(QStringLiteral("parcnpjcpf")));
    MostraCodigoPainel(this, &dataSet);
    CarregaDescricoes();
}

void TFormCli::CarregaDescricoes()
{
    const int codigo = CodigoCliente();
    // One statement: every description of the client's codes, in the order of the controls.
    struct TDescricao
    {
        const char *Coluna;
        const char *SQL;
        int Indice;
    };
    // Each description is a subselect and not a join, so a missing code gives a blank instead of
    // losing the whole row. Unlike the lookup statements, the ones for people do not ask for an
    // active party: a promoter made inactive since then still shows a name here.
    const TDescricao descricoes[] = {
        {"cliparcodm", "(select pardes from par where parcod = cliparcodm)", 0},
        {"cliracod", "(select rades from ra where racod = cliracod)", 0},
        {"cliloccod", "(select locdes from loc where loccod = cliloccod)", 0},
        {"clipromparcod", "(select pardes from par where parcod = clipromparcod)", 0},
        {"clilpcod", "(select lpdes from lp where lpcod = clilpcod)", 0},
        {"clilpcod", "(select lpuf from lp where lpcod = clilpcod)", 1},
        {"clircaparcod",
         "(select pardes from rca join par p on p.parcod = rcaparcod where rcaparcod = "
         "clircaparcod)",
         0},
        {"cli_cg_codigo",
         "(select cg_descricao from cliente_grupo where cg_codigo = cli_cg_codigo)", 0},
        {"cli_plano_pagamento", "(select plpgdes from plpg where plpgcod = cli_plano_pagamento)",
         0},
        {"clibenefcod", "(select benefdes from benef where benefcod = clibenefcod)", 0},
        {"parmuncod", "(select mundes from mun where muncod = par.parmuncod)", 0},
        {"parmuncod", "(select munufsigla from mun where muncod = par.parmuncod)", 1},
        {"climuncodent", "(select mundes from mun where muncod = climuncodent)", 0},
        {"climuncodent", "(select munufsigla from mun where muncod = climuncodent)", 1},
        {"climuncodcob", "(select mundes from mun where muncod = climuncodcob)", 0},
        {"climuncodcob", "(select munufsigla from mun where muncod = climuncodcob)", 1},
        {"parpaiscod", "(select paisdes from pais where paiscod = par.parpaiscod)", 0},
        {"clirespabasfunparcod", "(select pardes from par where parcod = clirespabasfunparcod)", 0},
        {"cliopnfcod", "(select opnfdes from opnf where opnfcod = cliopnfcod)", 0},
        {"cli_av_codigo", "(select av_descricao from area_venda where av_codigo = cli_av_codigo)",
         0},
        {"cliclicartcod", "(select clicartdes from clicart where clicartcod = cliclicartcod)", 0},
    };
    QStringList colunas;
    QList<QWidget *> controles;
    // The two lists grow together, so the first column of the result belongs to the first edit and
    // so on. A description whose edit was never built is dropped from both, which keeps the
    // positions aligned.
    for (const TDescricao &d : descricoes) {
        const QList<QWidget *> des = descricoes_.value(Txt(d.Coluna));
        if (d.Indice >= des.size())
            continue;
        colunas << Txt(d.SQL);
        controles << des.at(d.Indice);
    }
    // Without a client the statement would return no row and leave the previous client's names on
    // the screen, so the edits are cleared directly.
    if (codigo <= 0) {
        for (QWidget *w : std::as_const(controles))
            if (auto *e = qobject_cast<TCustomEdit *>(w))
                e->Clear();
        return;
    }
    CarregaControlesSQL(QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) +
                            QStringLiteral(" From cli join par on cliparcod = parcod and "
                                           "cliparcod = :0"),
                        codigo, controles);
}

void TFormCli::QueryParAfterCancel(TDataSet &)
{
    if (cancelando_)
        return;
    // Each dataset's after-cancel handler cancels the other one, and this flag stops them from
    // calling each other in turn. The handler reached first releases the edit mark; the nested one
    // skips that part and carries on with its own reload.
    cancelando_ = true;
    if (QueryCli->EmEdicao())
        QueryCli->Cancel();
    cancelando_ = false;
    // Read after both rows have been cancelled, when the client row is back to what it was before
    // the edit. A code of 0 has no mark to release.
    const int codigo = CodigoCliente();
    if (codigo > 0)
        MarcaRegistroEmEdicao(false, QStringLiteral("cliente"), codigo,
                              RetornaFuncionarioUsuario().AsInteger());
}

// ---------------------------------------------------------------- client dataset

void TFormCli::QueryCliNewRecord(TDataSet &dataSet)
{
    auto campo = [&dataSet](const char *c) -> TField & { return dataSet.FieldByName(Txt(c)); };
    // The party's insert has just set its code to 0, and that is what is copied here. The real
    // code replaces it during the save.
    campo("cliparcod").SetValue(QueryPar->FieldByName(QStringLiteral("parcod")).Value());
    campo("clista").SetAsString(QStringLiteral("M"));
    // A new client starts blocked, with automatic blocking on, today's block date and no credit
    // limit, so it has to be released on purpose.
    campo("clibloq").SetAsString(QStringLiteral("S"));
    campo("clibloqauto").SetAsString(QStringLiteral("S"));
    campo("clibloqd").SetAsDateTime(DataHoraServidor());
    campo("clilim").SetAsFloat(0);
    campo("clientsab").SetAsString(QStringLiteral("N"));
    // The default term also decides a later step: the fill-in for users without the management
    // privilege acts on an empty or zero term, so it leaves this 15 in place.
    campo("clipz").SetAsInteger(15);
    campo("cli_simplesnacional").SetAsString(QStringLiteral("N"));
    campo("cliimprimeparcelasdanfe").SetAsString(QStringLiteral("S"));
    campo("cliimprimedatahorasaidadanfe").SetAsString(QStringLiteral("S"));
    campo("cli_usa_multa_remessa").SetAsString(QStringLiteral("S"));
}

void TFormCli::QueryCliBeforePost(TDataSet &dataSet)
{
    // GravaTransacao posts the row a second time only to set its code. It has already passed the
    // checks and received its stamps, so they are skipped, but the commands are built again
    // because the key in the row has changed.
    if (repostandoChave_) {
        MontaComandosGravacao(DsCli, QStringLiteral("cli"), Variant(QStringLiteral("cliparcod")));
        return;
    }
    auto campo = [&dataSet](const char *c) -> TField & { return dataSet.FieldByName(Txt(c)); };
    const bool novo = dataSet.State() == dsInsert || dataSet.UpdateStatus() == usInserted;

    VerificaCamposObrigatorios(*DsCli);

    const QString documento = QueryPar->FieldByName(QStringLiteral("parcnpjcpf")).AsString();
    // A CPF has 11 characters and a CNPJ 14, so a longer document means a company. Its delivery
    // registration is tested against the state of the delivery municipality, not of the main
    // address. Shorter documents are people, for whom some companies demand a date of birth.
    if (documento.size() > 11) {
        const QString uf =
            VarToStr(RetornaValorSQL(QStringLiteral("select munufsigla from mun where muncod = :0"),
                                     campo("climuncodent").Value()));
        if (InscricaoEstadualInvalida(campo("cli_ie_ent").AsString(), uf))
            throw TExcecaoDataSet(
                QStringLiteral("Inscrição Estadual para Entrega está Inválida para o estado ") +
                    uf + QStringLiteral("."),
                true, &campo("cli_ie_ent"));
    } else if (ConfEmpresa(QStringLiteral("conf_clidtnasc_required")) == QLatin1String("S") &&
               campo("clidnasc").IsNull()) {
        throw TExcecaoDataSet(QStringLiteral("Informe a data de nascimento."), true,
                              &campo("clidnasc"));
    }

    // The client's discount percentages (some come with the row, unlabelled: their captions).
    for (const auto &[coluna, nome] :
         {std::pair{"cli_pv_desc", "Desconto (%)"},
          std::pair{"cli_perc_desc_pontual_bol", "%Desc.Pontual.Boleto"},
          std::pair{"cli_perc_fin", "% Desc.Financeiro"}})
        if (TField *f = dataSet.FindField(Txt(coluna)))
            Validar::CampoPercentualDesconto(*f, Txt(nome));

    Validar::CampoEntre(campo("cli_perc_bon_troca_pv"),
                        QStringLiteral("O percentual de desconto para troca e bonificação não pode "
                                       "ultrapassar 100%."),
                        0, 100);

    // Of the values the radio group offers, 0, 1 and 2, only 2 is above 1, and it means that an
    // employee does the supply. A company that does not use this feature is not asked, since its
    // screen does not show the group.
    if (ConfEmpresa(QStringLiteral("conf_usa_abastecimento")) == QLatin1String("S") &&
        campo("clirespabas").AsInteger() > 1 &&
        (campo("clirespabasfunparcod").IsNull() || campo("clirespabasfunparcod").AsInteger() == 0))
        throw TExcecaoDataSet(QStringLiteral("Informe o responsável pelo abastecimento."), true,
                              &campo("clirespabasfunparcod"));

    // A box with nothing selected gives -1, which is saved as 0, the weekly visit.
    campo("cli_tipo_visita").SetAsInteger(qMax(0, ComboTipoVisita->ItemIndex()));
    // The box's position becomes a letter: 1 gives E, 2 gives C and 3 gives T, while 0 empties the
    // column. QueryCliAfterScroll translates the letters back, so the two have to be changed
    // together.
    static const char *const copias[] = {nullptr, "E", "C", "T"};
    const int copia = ComboCopiaEndereco->ItemIndex();
    if (copia > 0 && copia < 4)
        campo("clicopiaendereco").SetAsString(Txt(copias[copia]));
    else
        campo("clicopiaendereco").Clear();

    // The registration and change dates keep the day alone; an empty QTime makes the moment
    // midnight.
    const QDate hoje = DataHoraServidor().date();
    const Variant usuario = RetornaFuncionarioUsuario();
    if (novo) {
        campo("cli_fun_cad").SetValue(usuario);
        campo("cli_dt_cad").SetAsDateTime(QDateTime(hoje, QTime()));
        // Set on the edit and not on a field, since clibloqobs is read-only for the dataset.
        // GravaTextosLivres then finds the edit different from the remembered empty text and
        // writes it in the same transaction.
        EditCliBloqObs->SetText(BloqueioInicial);
    } else {
        campo("cli_fun_alt").SetValue(usuario);
        campo("cli_dt_alt").SetAsDateTime(QDateTime(hoje, QTime()));
    }

    const QString contribuinte = QueryPar->FieldByName(QStringLiteral("parcontricms")).AsString();
    // The client's column has no third value: I, for exempt, is saved as N, and S or N is copied
    // as it stands. The party keeps the finer distinction.
    campo("clicontricms")
        .SetAsString(contribuinte == QLatin1String("I") ? QStringLiteral("N") : contribuinte);

    // The day is optional, so 0 or an empty field passes without the range test. A 31 is accepted
    // and a 32 refused.
    if (campo("clidiavenc").AsInteger() > 0)
        Validar::CampoEntre(campo("clidiavenc"),
                            QStringLiteral("A data de vencimento deve estar entre 1 e 31."), 1, 31);

    MontaComandosGravacao(DsCli, QStringLiteral("cli"), Variant(QStringLiteral("cliparcod")));
}

void TFormCli::QueryCliAfterScroll(TDataSet &)
{
    // Runs at each scroll and is also called directly after a save, a cancel and a delete. Loading
    // the texts first matters little to the steps below, but the party has to be reopened before
    // the panel, lists and financial data are refreshed, because they describe the same client.
    CarregaTextosLivres();
    const int codigo = CodigoCliente();
    codigoMostrado_ = codigo;
    // Reopening the party in the middle of its edit would throw away what was typed. This happens
    // with a new client, whose row is inserted while the party is already in insert.
    if (!QueryPar->EmEdicao()) {
        QueryPar->Close();
        QueryPar->Params()[0].SetValue(Variant(codigo));
        QueryPar->Open();
        // With no party row the handler is called directly, so the code panel and the descriptions
        // do not keep the previous client's values.
        if (QueryPar->IsEmpty())
            QueryParAfterScroll(*QueryPar);
    }
    AtualizaPainelMatriz();
    if (EtapasListas.Carrega)
        EtapasListas.Carrega(codigo);
    CarregaConsulta(codigo); // consultation pages
    clilpcod_ =
        QueryCli->Active() ? QueryCli->FieldByName(QStringLiteral("clilpcod")).Value() : Variant();
    if (DMComp)
        SincronizaParceiro(codigo);
    if (QueryCli->Active()) {
        // The stored number is held within 0 to 2, the positions the box has, so an unexpected
        // value shows the nearest item.
        ComboTipoVisita->SetItemIndex(
            qBound(0, QueryCli->FieldByName(QStringLiteral("cli_tipo_visita")).AsInteger(), 2));
        const QString copia = QueryCli->FieldByName(QStringLiteral("clicopiaendereco")).AsString();
        ComboCopiaEndereco->SetItemIndex(copia == QLatin1String("E")   ? 1
                                         : copia == QLatin1String("C") ? 2
                                         : copia == QLatin1String("T") ? 3
                                                                       : 0);
    }
    AtualizaDadosFinanceiros();
    // Taken after the client has been loaded, this is the starting point for the next log. As the
    // method also runs after a save, a second save is compared with the first one's values and
    // does not log the same change twice.
    GuardaDadosGerenciais();
}

void TFormCli::QueryCliAfterCancel(TDataSet &)
{
    if (!cancelando_) {
        cancelando_ = true;
        if (QueryPar->EmEdicao())
            QueryPar->Cancel();
        cancelando_ = false;
        const int codigo = CodigoCliente();
        if (codigo > 0)
            MarcaRegistroEmEdicao(false, QStringLiteral("cliente"), codigo,
                                  RetornaFuncionarioUsuario().AsInteger());
    }
    // What a refused save left in the caches goes first, then the controls and the rest of the
    // screen follow. In the other order the reload would show values that are about to disappear.
    DesfazPendentes();
    AtualizaControles();
    QueryCliAfterScroll(*QueryCli);
}

void TFormCli::DesfazPendentes()
{
    // What a refused save left in the caches never reached the database.
    if (QueryCli->Active() && QueryCli->UpdatesPending())
        QueryCli->CancelUpdates();
    if (QueryPar->Active() && QueryPar->UpdatesPending())
        QueryPar->CancelUpdates();
}

void TFormCli::QueryCliAfterDelete(TDataSet &dataSet)
{
    AplicaExclusaoCadastro(*DsCli, dataSet, [this] { AtualizaControles(); });
    QueryCliAfterScroll(*QueryCli);
}

void TFormCli::DsCliStateChange(QObject *)
{
    // The head office panel is refreshed here only during an edit, for instance when an insert
    // begins. While browsing, the scroll handler takes care of it.
    AtualizaControles();
    if (Editando())
        AtualizaPainelMatriz();
}

void TFormCli::DsParStateChange(QObject *)
{
    // A valid document stays as it is while an existing client is edited.
    if (!QueryPar->Active())
        return;
    TField &documento = QueryPar->FieldByName(QStringLiteral("parcnpjcpf"));
    const bool valido = ValidaCPFCNPJ(documento.AsString(), QLatin1Char('A'));
    // The document is locked when three things hold: it is valid, the row is being edited, and the
    // row already exists in the database. An invalid one can thus be put right, and a new client
    // returned to edit by a refused save can still have its document corrected.
    const bool travado =
        valido && QueryPar->State() == dsEdit && QueryPar->UpdateStatus() != usInserted;
    documento.SetReadOnly(travado);
    EditCampo(QStringLiteral("parcnpjcpf"))->SetReadOnly(travado);
}

// ---------------------------------------------------------------- toolbar

void TFormCli::tbNovoClick(QObject *)
{
    // Reset before the insert, because the save repeats whatever copy this box asks for. A choice
    // left over from the previous client would overwrite the addresses typed for the new one.
    ComboCopiaEndereco->SetItemIndex(0);
    if (!QueryCli->Active())
        QueryCli->Open();
    // Inserting the party is enough: its after-insert handler opens the client's insert and fills
    // its defaults.
    QueryPar->Insert();
    // The code is 0 now, so this call and the next one clear the texts and names of the client
    // shown before. The snapshot then takes the new client's defaults as the values to compare
    // with.
    CarregaTextosLivres();
    CarregaDescricoes();
    GuardaDadosGerenciais();
    AtualizaControles();
}

void TFormCli::tbAlterarClick(QObject *)
{
    const int codigo = CodigoCliente();
    if (codigo <= 0)
        return;
    // Asked first so that nothing is marked when somebody already has the client. It does not
    // decide the matter, as another station may take the client right after this answer.
    if (ClienteEmEdicao(codigo))
        return;
    // The mark decides who edits: when it cannot be set, somebody else was faster and the edit
    // does not begin. It is released by the save, the cancel or the closing of the form.
    if (!MarcaRegistroEmEdicao(true, QStringLiteral("cliente"), codigo,
                               RetornaFuncionarioUsuario().AsInteger())) {
        ClienteEmEdicao(codigo); // taken meanwhile by another workstation
        return;
    }
    QueryPar->Edit();
    // The party's after-edit handler has usually brought the client row into edit by now, and the
    // state test keeps it from being started twice.
    if (QueryCli->State() == dsBrowse)
        QueryCli->Edit();
    AtualizaControles();
}

void TFormCli::MostraFalha(const Exception &e)
{
    // EAbort is the silent exception, so it ends the attempt without a message. The kind that
    // carries a field is tried next, because it can lead to the page and control concerned. What
    // remains is shown as plain text.
    if (dynamic_cast<const EAbort *>(&e))
        return;
    if (const auto *campo = dynamic_cast<const TExcecaoDataSet *>(&e)) {
        MostraExcecaoDataSet(*campo, PageControl1);
        return;
    }
    MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
}

void TFormCli::tbGravarClick(QObject *)
{
    Grava();
}

bool TFormCli::Grava()
{
    // With nothing being edited there is nothing to save, and that counts as success. A false
    // result therefore means that an attempt was refused and the edit is still open.
    if (!Editando())
        return true;
    try {
        // A code just typed has not been left yet, so its lookup may not have run; it is validated
        // here. A focus outside this form is ignored. Anything that fails in this block is
        // reported before either row has been posted.
        if (QWidget *foco = QApplication::focusWidget(); foco && isAncestorOf(foco))
            ValidaCodigoExistente(
                foco, [this](QObject *s, int tipo, QString &sql) { MontaSQLLookup(s, tipo, sql); });
        RegistraDigitado(QueryPar);
        RegistraDigitado(QueryCli);
    } catch (const Exception &e) {
        MostraFalha(e);
        return false;
    }

    // Read before posting, while the state still tells an insert from an edit. The cache's status
    // covers the retry, when a new client is in edit state after a refused save.
    const bool clienteInserido =
        QueryCli->State() == dsInsert || QueryCli->UpdateStatus() == usInserted;
    try {
        // Posting the party posts the client from its before-post step. The client is posted
        // directly only when the party is not being edited, otherwise it would go through twice.
        if (QueryPar->EmEdicao())
            QueryPar->Post();
        else if (QueryCli->EmEdicao())
            QueryCli->Post();
    } catch (const Exception &e) {
        MostraFalha(e);
        return false;
    }

    MostraAguarde(2);
    try {
        GravaTransacao(clienteInserido);
    } catch (const Exception &e) {
        // The wait window is closed before anything is shown, so the error message does not
        // compete with it.
        FechaAguarde();
        // Back to editing with what was typed; the caches keep the changes.
        VoltaEdicaoAposFalha(QueryPar);
        if (QueryCli->State() == dsBrowse && QueryCli->UpdatesPending())
            QueryCli->Edit();
        // Consultation pages: client stock marks not written keep the client edited.
        if (!Editando() && QueryEstCli->UpdatesPending())
            QueryPar->Edit();
        MostraFalha(e);
        return false;
    }

    // Saved: the caches are cleared at once, so a later failure never re-applies them.
    QueryPar->CommitUpdates();
    QueryCli->CommitUpdates();
    if (EtapasListas.Confirma)
        EtapasListas.Confirma();
    if (clienteInserido) {
        // Runs once the client is committed and the caches are cleared. A failure here is
        // therefore only a warning: the client exists, the screen is reloaded and the result is
        // still true.
        try {
            RetornaValorSQL(QStringLiteral("select fccpmens from f_inserir_cliente_padrao(:0)"),
                            QueryCli->FieldByName(QStringLiteral("cliparcod")).Value());
        } catch (const Exception &e) {
            FechaAguarde();
            MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
            QueryCliAfterScroll(*QueryCli);
            AtualizaControles();
            return true;
        }
    }
    // Reloads the screen from the saved row and, with it, renews the log's snapshot and the
    // remembered texts.
    QueryCliAfterScroll(*QueryCli);
    FechaAguarde();
    AtualizaControles();
    return true;
}

void TFormCli::GravaTransacao(bool clienteInserido)
{
    TEscopoTransacao transacao(this);
    // Two stations saving the same document both passed the checks before the save: the
    // document's lock, held to the end of this transaction, lets one save at a time, and the
    // checks run again under it, so the second sees the first one's client.
    if (ConfEmpresa(QStringLiteral("conf_permite_cpf_repetido")) == QLatin1String("S")) {
        TField &documento = QueryPar->FieldByName(QStringLiteral("parcnpjcpf"));
        // The lock has two keys, the hash of the column's name and the hash of the document, so it
        // does not meet locks taken for other purposes under another first key. PostgreSQL
        // releases it at commit or rollback. Two documents with the same hash would merely wait
        // for each other.
        RetornaValorSQL(QStringLiteral("select 1 from pg_advisory_xact_lock(hashtext("
                                       "'par.parcnpjcpf'), hashtext(:0))"),
                        Variant(documento.AsString()));
        VerificaDocumentoRepetido(
            documento, QueryPar->FieldByName(QStringLiteral("parierg")),
            QueryCli->FieldByName(QStringLiteral("cli_ie_ent")),
            Variant(QueryPar->FieldByName(QStringLiteral("parcod")).AsInteger()));
    }
    // The party goes first because the client's row carries its code. With both in one
    // transaction, a refusal of the second also undoes the first.
    if (QueryPar->UpdatesPending())
        QueryPar->ApplyUpdates();
    const Variant codigo = QueryPar->FieldByName(QStringLiteral("parcod")).Value();
    // The client row was queued with code 0, copied when the insert began, while the party drew
    // its code later, during its post. The row is opened once more to receive it: with code 1543,
    // cliparcod becomes 1543, and cliparcodm too for a head office. A branch keeps the head office
    // it was given.
    if (clienteInserido) {
        repostandoChave_ = true;
        try {
            QueryCli->Edit();
            QueryCli->FieldByName(QStringLiteral("cliparcod")).SetValue(codigo);
            if (QueryCli->FieldByName(QStringLiteral("clista")).AsString() == QLatin1String("M"))
                QueryCli->FieldByName(QStringLiteral("cliparcodm")).SetValue(codigo);
            QueryCli->Post();
        } catch (...) {
            // The flag is cleared on failure as well. Left set, the next ordinary post of a client
            // would skip its checks and its stamps.
            repostandoChave_ = false;
            throw;
        }
        repostandoChave_ = false;
    }
    if (QueryCli->UpdatesPending())
        QueryCli->ApplyUpdates();
    // Everything from here on uses the client's code, so it comes after both rows have been
    // applied. The log also has to precede the next reload, which would replace the snapshot it
    // compares with.
    GravaLogDadosGerenciais();
    if (EtapasListas.Grava)
        EtapasListas.Grava(codigo.AsInteger());
    // Client stock marks, written with the client (consultation page "Estoque do Cliente").
    GravaEstoqueClienteTransacao(codigo.AsInteger());
    GravaTextosLivres();
    // The edit mark is released as the last step before the commit. If anything above throws, this
    // is not reached, and the client stays marked while the user corrects the form.
    MarcaRegistroEmEdicao(false, QStringLiteral("cliente"), codigo.AsInteger(),
                          RetornaFuncionarioUsuario().AsInteger());
    transacao.Confirmar();
}

void TFormCli::tbExcluirClick(QObject *)
{
    const int codigo = CodigoCliente();
    if (codigo <= 0 || Editando())
        return;
    // The questions are asked in order and the first one that finds a row gives its message and
    // stops: branches, then sales orders, then accounts payable and receivable. A new table that
    // refers to clients would need its line here.
    const struct
    {
        const char *SQL;
        const char *Mensagem;
    } verificacoes[] = {
        {"select cliparcodm from cli where clista = 'F' and cliparcodm=:0 limit 1",
         "Exclusão Rejeitada. Cliente possui filial (is)!"},
        {"select pvcod from pv where pvcliparcod=:0 limit 1",
         "Exclusão Rejeitada. Cliente está sendo utilizado em Pedidos de Venda!"},
        {"select cprcod from cpr where cprparcod=:0 limit 1",
         "Exclusão Rejeitada. Cliente está sendo utilizado em Contas a Pagar e a Receber!"},
    };
    for (const auto &v : verificacoes)
        if (ExisteRegistroSQL(Txt(v.SQL), codigo)) {
            MostraMensagem(Txt(v.Mensagem), MENS_INFORMACAO);
            return;
        }
    // The result is the code of the user who has the client open, and 0 means nobody. It is asked
    // after the other checks, just before the confirmation.
    if (const int usuario = UsuarioEditandoRegistro(QStringLiteral("cliente"), codigo)) {
        MostraMensagem(
            QStringLiteral("Exclusão Rejeitada. Cliente está sendo manipulado pelo usuário :") +
                VarToStr(RetornaValorSQL(QStringLiteral("select pardes from par where parcod = :0"),
                                         usuario)) +
                QStringLiteral("!"),
            MENS_INFORMACAO);
        return;
    }
    ConfirmaExcluiRegistro(DsCli, QueryPar->FieldByName(QStringLiteral("pardes")).AsString(),
                           QStringLiteral("o Cliente"));
}

void TFormCli::tbBuscarClick(QObject *)
{
    const bool escolheu = PesquisaRegistroCores(
        QStringLiteral(
            "select cliparcod, cast(clibloq as varchar(1)) as Bloqueado, cast(parsit as "
            "varchar(1)) as Status, parcnpjcpf as CNPJCPF, pardes as Descrição,parfan as "
            "Fantasia,mundes as Municipio,cliruaent as Logradouro,clibaient as Bairro, munufsigla "
            "as UF from cli join par on cliparcod=parcod left join mun on climuncodent=muncod "
            "where pardes like :0 order by pardes"),
        DsCli, QStringLiteral("Status"), false, true, nullptr, {clRed}, {QStringLiteral("I")});
    if (escolheu) {
        if (TDBEdit *doc = EditCampo(QStringLiteral("parcnpjcpf")))
            doc->SetFocus();
    }
    AtualizaVisibilidadeConsulta(); // consultation pages
    AtualizaControles();
}

void TFormCli::tbFichaClick(QObject *)
{
    const int codigo = CodigoCliente();
    if (codigo <= 0) {
        MostraMensagem(QStringLiteral("Busque um Cliente."), MENS_INFORMACAO);
        return;
    }
    TRelatorioVisualizador relatorio(QStringLiteral("ov_ficha_cliente"));
    relatorio.AdicionarParametroInteiro(QStringLiteral("P_PARCOD"), codigo);
    relatorio.Gerar(frVisualizar);
}

// ---------------------------------------------------------------- credit movements

void TFormCli::btSelecionarClick(QObject *)
{
    QString sql = QStringLiteral(
        "select clicredcod, clicredcliparcod, clicredv, clicreddlanc, clicredfunparcod, pardes, "
        "clicredtipo, clicreddoccod, case when (doctipo in ('CRC','CRO') and trim(docparc)<>'') "
        "then cast(doc_notafiscal||'-'||docparc as varchar) when (doctipo in ('CPF','CPO') and "
        "trim(docparc)<>'') then cast(doc_notafiscal||'  '||docparc as varchar) else "
        "doc_notafiscal end as doc_notafiscal, clicredobs from clicred left join par on parcod = "
        "clicredfunparcod left join doc on doccod = clicreddoccod where clicredcliparcod = :0 "
        "and 1 = 1");
    // This list grows in step with the statement: a value's position in it is the number of its
    // placeholder. Every condition added below that takes a value has to append it here at the
    // same moment.
    QList<Variant> parametros = {Variant(CodigoCliente())};
    if (!CheckQualquerData->Checked()) {
        sql += QStringLiteral(" and (clicreddlanc between :1 and :2) ");
        // The range runs from the first second of the initial day to 23:59:59 of the final one, so
        // choosing the same day twice covers that whole day.
        parametros << Variant(QDateTime(DtLancIni->Date(), QTime(0, 0, 0)))
                   << Variant(QDateTime(DtLancFim->Date(), QTime(23, 59, 59)));
    }
    if (RadioGroupTipoMov->ItemIndex() == 1)
        sql += QStringLiteral(" and clicredtipo = 'C' ");
    else if (RadioGroupTipoMov->ItemIndex() == 2)
        sql += QStringLiteral(" and clicredtipo = 'D' ");
    bool ok = false;
    // An empty box or one that is not a number leaves ok false, and the search then covers all
    // employees.
    const int funcionario = EditFunCod->Text().trimmed().toInt(&ok);
    if (ok) {
        // The number is taken before the value is appended. With a date range the list already has
        // three values and this becomes :3; with any date allowed it has one and this becomes :1.
        sql += QStringLiteral(" and clicredfunparcod = :") + QString::number(parametros.size());
        parametros << Variant(funcionario);
    }
    sql += QStringLiteral(" order by clicredcod");
    QCliCred->Close();
    QCliCred->SQL().SetText(sql);
    // The placeholders exist only after the new text has been set, so the values are assigned
    // between that and the opening of the query.
    for (int i = 0; i < parametros.size(); ++i)
        QCliCred->Params()[i].SetValue(parametros.at(i));
    QCliCred->Open();
    const struct
    {
        const char *Campo;
        const char *Rotulo;
    } rotulos[] = {{"clicredcod", "Id"},          {"clicredv", "Valor"},
                   {"clicreddlanc", "Dt. Lanc."}, {"clicredfunparcod", "Func."},
                   {"clicredtipo", "Tipo. Mov"},  {"doc_notafiscal", "Nota Fiscal"},
                   {"clicredobs", "Obs.:"}};
    // The fields come from the result and are new at each search, so the labels are given again
    // after every opening. A column without a label here keeps its own name as heading.
    for (const auto &r : rotulos)
        if (TField *f = QCliCred->FindField(Txt(r.Campo)))
            f->SetDisplayLabel(Txt(r.Rotulo));
}

void TFormCli::btExportarClick(QObject *)
{
    // An export asked for before any search runs the search first, with the filters as they stand.
    // Later exports take the result already in the grid, even when the filters have been changed
    // since.
    if (!QCliCred->Active())
        btSelecionarClick(btExportar);
    // The name carries date and time down to the second, so exports made one after another do not
    // replace each other.
    ExportaParaArquivo(
        *QCliCred, QDir(PastaDesktop())
                       .filePath(QStringLiteral("Crédito de Cliente ") +
                                 DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy HHmmss"))));
}

// ---------------------------------------------------------------- client lists

void TFormCli::MontaPaginaOutrosEnderecos()
{
    auto *raiz = new QVBoxLayout(TabOutrosEnderecos);
    raiz->addWidget(PaineisListas->MontaOutrosEnderecos(TabOutrosEnderecos), 1);
}

void TFormCli::MontaPaginaSocios()
{
    auto *raiz = new QVBoxLayout(TabSocios);
    raiz->addWidget(PaineisListas->MontaSocios(TabSocios), 1);
}

void TFormCli::MontaPaginaReferencias()
{
    auto *raiz = new QHBoxLayout(TabReferencias);
    raiz->addWidget(PaineisListas->MontaReferencias(TabReferencias), 3);
    auto *direita = new QVBoxLayout;
    direita->addWidget(PaineisListas->MontaBancarias(TabReferencias), 1);
    direita->addWidget(PaineisListas->MontaProtecoes(TabReferencias), 1);
    raiz->addLayout(direita, 2);
}

QString TFormCli::MontaSQLLivroEmpresa(int tipo)
{
    // The company and the municipality are bound: never part of the text.
    if (tipo == 1)
        return QStringLiteral("select lpdes from lp where lpcod = :0 and lpempparcod = :1 and "
                              "lpuf = (select munufsigla from mun where muncod = :2)");
    // A price book has to belong to the company in :1 and to the state of the municipality in :2,
    // which is a municipality code and not a state. Both kinds use the same three parameters in
    // the same order, so the caller can bind them alike.
    return QStringLiteral("select lpcod as Código,lpdes as Descrição,lpuf as UF from lp where "
                          "cast(lpcod as varchar(254)) Like :0 and lpempparcod = :1 and lpuf = "
                          "(select munufsigla from mun where muncod = :2) order by lpcod");
}

void TFormCli::FormKeyPress(QObject *sender, QChar &key)
{
    // When the focus is on a control the list panels recognise as their confirming one, the key is
    // not passed on to the form's general handling and stays with that control.
    if (PaineisListas && PaineisListas->EhConfirmador(QApplication::focusWidget()))
        return;
    TFormBase::FormKeyPress(sender, key);
}
