/*
 * Builds the billing data group and the page frame for the billing screens, and connects a billing
 * run to them. The constructor creates the edits first and then the lookups, which search by code
 * or by description with SQL chosen in callbacks. A vehicle description that gets filled leads on
 * to the vehicle's driver. When a run needs its input, the current contents of the controls are
 * copied into one plain structure. The free functions at the end tie the run's callbacks to the
 * memo and pages and ask the closing question.
 */
#include "invoicing/billing/DadosFaturamentoTela.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "shell/Login.h"

#include <QGridLayout>
#include <QVBoxLayout>

// Creates the row's three controls and returns them through the reference parameters, overwriting
// whatever pointers were there. `pai` becomes their Qt parent and so deletes them. With `nome` "T"
// and no explicit names, the controls are EditT, EditTDes and bbT.
void LinhaLookupFaturamento(QWidget *pai, QGridLayout *grade, int linha, const QString &rotulo,
                            const QString &nome, TEdit *&codigo, TEdit *&descricao,
                            TSpeedButton *&botao, const QString &nomeDescricao,
                            const QString &nomeBotao)
{
    grade->addWidget(new TLabel(rotulo, pai), linha, 0);
    codigo = new TEdit(pai);
    codigo->SetName(QStringLiteral("Edit") + nome);
    codigo->setMaximumWidth(80);
    grade->addWidget(codigo, linha, 1);
    descricao = new TEdit(pai);
    descricao->SetName(nomeDescricao.isEmpty()
                           ? QStringLiteral("Edit") + nome + QStringLiteral("Des")
                           : nomeDescricao);
    // The description is filled by the lookup and not typed, so it is read-only and skipped by the
    // Tab key.
    descricao->SetReadOnly(true);
    descricao->SetTabStop(false);
    descricao->SetColor(clInfoBk);
    grade->addWidget(descricao, linha, 2);
    botao = new TSpeedButton(pai);
    botao->SetName(nomeBotao.isEmpty() ? QStringLiteral("bb") + nome : nomeBotao);
    botao->SetCaption(QStringLiteral("..."));
    grade->addWidget(botao, linha, 3);
}

namespace {

// Only the time variant sets the kind; a date picker keeps the control's default kind and changes
// just the format.
TDateTimePicker *DataFaturamento(QWidget *pai, const QString &nome, bool hora)
{
    auto *d = new TDateTimePicker(pai);
    d->SetName(nome);
    if (hora) {
        d->SetKind(dtkTime);
        d->SetFormat(QStringLiteral("HH:mm"));
    } else {
        d->SetFormat(QStringLiteral("dd/MM/yyyy"));
    }
    return d;
}

// Empty or non-numeric text gives 0, because toInt returns 0 when it fails; callers therefore see
// 0 as "no code".
int CodigoEdit(const TEdit *e)
{
    return e->Text().trimmed().toInt();
}

} // namespace

// The lookups take the edits and buttons as arguments, so the rows that create them must come
// first.
TGrupoDadosFaturamento::TGrupoDadosFaturamento(QWidget *pai, bool carregamento)
    : carregamento_(carregamento)
{
    Grupo = new TGroupBox(pai);
    Grupo->SetName(QStringLiteral("GroupBoxDados"));
    Grupo->SetCaption(QStringLiteral("Dados do Faturamento"));
    auto *g = new QGridLayout(Grupo);
    DEmi = DataFaturamento(Grupo, QStringLiteral("DEmi"), false);
    DSaida = DataFaturamento(Grupo, QStringLiteral("DSaida"), false);
    HSaida = DataFaturamento(Grupo, QStringLiteral("HSaida"), true);
    auto *datas = new QHBoxLayout;
    datas->addWidget(new TLabel(QStringLiteral("Data de Emissão"), Grupo));
    datas->addWidget(DEmi);
    datas->addWidget(new TLabel(QStringLiteral("Data de Saída"), Grupo));
    datas->addWidget(DSaida);
    datas->addWidget(new TLabel(QStringLiteral("Hora de Saída"), Grupo));
    datas->addWidget(HSaida);
    datas->addStretch(1);
    // The dates sit in a layout of their own across all four columns, so their widths don't
    // disturb the label, code, description and button columns below.
    g->addLayout(datas, 0, 0, 1, 4);
    LinhaLookupFaturamento(Grupo, g, 1, QStringLiteral("Transportadora"), QStringLiteral("T"),
                           EditT, EditTDes, bbT);
    LinhaLookupFaturamento(Grupo, g, 2, QStringLiteral("Veículo"), QStringLiteral("V"), EditV,
                           EditVDes, bbV);
    LinhaLookupFaturamento(Grupo, g, 3, QStringLiteral("Motorista"), QStringLiteral("M"), EditM,
                           EditMDes, bbM);
    LinhaLookupFaturamento(Grupo, g, 4, QStringLiteral("Boleto"), QStringLiteral("Bol"), EditBol,
                           EditBolDes, bbBol);
    g->setColumnStretch(2, 1);

    // A local copy lets the SQL callbacks capture the flag by value instead of holding `this`.
    const bool c = carregamento_;
    // With `tipo` 1 the query finds one description by its code; otherwise it lists codes and
    // names by description. In both, :0 is the value searched for.
    LookupT =
        TCriadorLookup::Create(EditT, {EditTDes}, bbT, [c](QObject *, int tipo, QString &sql) {
            // The fragment starts with "and", so it must come after an existing where condition
            // and before any order by.
            const QString ativo = c ? QStringLiteral(" and parsit = 'A'") : QString();
            sql = tipo == 1
                      ? QStringLiteral("select pardes from forn join par on forparcod = parcod "
                                       "where fortforcod = 'TR'") +
                            ativo + QStringLiteral(" and parcod = :0")
                      : QStringLiteral("select parcod as Codigo, pardes as Nome from forn join "
                                       "par on forparcod = parcod where fortforcod = 'TR'") +
                            ativo + QStringLiteral(" and pardes like :0 order by pardes");
        });
    // The loading variant's list also shows the plate and vei_capacidade; the search by code
    // returns only the description in both variants.
    LookupV =
        TCriadorLookup::Create(EditV, {EditVDes}, bbV, [c](QObject *, int tipo, QString &sql) {
            const QString ativo = c ? QStringLiteral(" and veiativo = 'A'") : QString();
            sql = tipo == 1
                      ? QStringLiteral("select veides from vei where veicod = :0") + ativo
                      : (c ? QStringLiteral("select veicod, veides, veiplaca, vei_capacidade "
                                            "from vei where veides like :0")
                           : QStringLiteral("select veicod, veides from vei where veides like "
                                            ":0")) +
                            ativo + QStringLiteral(" order by veides");
        });
    // Drivers are limited to parsit 'A' in both variants, so this callback needs no flag.
    LookupM = TCriadorLookup::Create(EditM, {EditMDes}, bbM, [](QObject *, int tipo, QString &sql) {
        sql = tipo == 1 ? QStringLiteral("select pardes from mot join par on motparcod = parcod "
                                         "where parsit = 'A' and parcod = :0")
                        : QStringLiteral("select parcod as Codigo, pardes as Nome from mot join "
                                         "par on motparcod = parcod where parsit = 'A' and pardes "
                                         "like :0 order by pardes");
    });
    LookupBol =
        TCriadorLookup::Create(EditBol, {EditBolDes}, bbBol, [](QObject *, int tipo, QString &sql) {
            // Shared by both searches, so a code typed by hand meets the same conditions as one
            // picked from the list. The charge type needs a tbe row of the current company with
            // tbebolcod above 0. The company comes from a database session setting, which is text
            // and is therefore cast to integer.
            const QString condicao = QStringLiteral(
                "from tc where tctdoc = 'BO' and tccom = 'S' and exists (select 1 from tbe where "
                "tbetccod = tccod and tbeempparcod = cast(current_setting('orvalek.empresa') as "
                "integer) and tbebolcod > 0)");
            sql = tipo == 1 ? QStringLiteral("select tcdes as Boleto ") + condicao +
                                  QStringLiteral(" and tccod = :0")
                            : QStringLiteral("select tccod as Codigo, tcdes as Boleto ") +
                                  condicao + QStringLiteral(" and tcdes like :0 order by tcdes");
        });
    // A vehicle found brings its driver.
    EditVDes->OnChange = [this](QObject *) {
        // A cleared description means no vehicle, and the driver already entered stays. The
        // handler holds `this`, so the group object must stay at the same address while the edit
        // can still change.
        if (!EditVDes->Text().isEmpty())
            VeiculoEncontrado();
    };
}

// Reads the vehicle's driver code, puts it in the driver edit and runs the driver lookup on it.
// Outside the loading variant this replaces a driver already entered.
void TGrupoDadosFaturamento::VeiculoEncontrado()
{
    if (carregamento_ && !EditM->Text().trimmed().isEmpty())
        return;
    const Variant motorista =
        RetornaValorSQL(QStringLiteral("select coalesce(veimotcod, 0) from vei where veicod = :0"),
                        CodigoEdit(EditV));
    // The query turns a null driver into 0, so a vehicle without a driver leaves the edit
    // untouched.
    if (motorista.AsInteger() <= 0)
        return;
    EditM->SetText(motorista.AsString());
    // The lookup is run explicitly so that the driver's name is searched for the code just set.
    LookupM->Executar(EditM);
}

// One reading of the server clock feeds all three pickers, so date and time agree even around
// midnight, whatever the workstation's clock says.
void TGrupoDadosFaturamento::IniciaDatas()
{
    const QDateTime agora = DataHoraServidor();
    DEmi->SetDate(agora.date());
    DSaida->SetDate(agora.date());
    HSaida->SetTime(agora.time());
}

// A snapshot taken at the call: later edits don't reach it. Nothing is validated here, and a blank
// code arrives as 0.
TDadosFaturamento TGrupoDadosFaturamento::Dados() const
{
    TDadosFaturamento d;
    d.Empresa = Sessao.CodigoEmpresa;
    d.Funcionario = RetornaFuncionarioUsuario();
    d.Emissao = DEmi->Date();
    d.Saida = DSaida->Date();
    d.HoraSaida = HSaida->Time();
    d.Transportadora = CodigoEdit(EditT);
    d.Veiculo = CodigoEdit(EditV);
    d.Motorista = CodigoEdit(EditM);
    d.Boleto = CodigoEdit(EditBol);
    return d;
}

// The date and time pickers are not touched and keep their state. The edits become read-only, not
// disabled, while the buttons are really disabled.
void TGrupoDadosFaturamento::Habilita(bool habilitado)
{
    for (TEdit *e : {EditT, EditV, EditM, EditBol})
        e->SetReadOnly(!habilitado);
    for (TSpeedButton *b : {bbT, bbV, bbM, bbBol})
        b->SetEnabled(habilitado);
}

// Pages are added in tab order. The page control gets stretch 1 in `coluna`, so it takes the spare
// height and the title panel stays small.
TPaginasFaturamento CriaPaginasFaturamento(QWidget *pai, QVBoxLayout *coluna, const QString &titulo,
                                           const QString &primeira, const QString &nomePrimeira,
                                           const QString &segunda, const QString &nomeSegunda)
{
    TPaginasFaturamento p;
    p.Titulo = new TPanel(pai);
    p.Titulo->SetName(QStringLiteral("PanelTitulo"));
    p.Titulo->SetCaption(titulo);
    p.Titulo->setMinimumHeight(28);
    coluna->addWidget(p.Titulo);
    p.Paginas = new TPageControl(pai);
    p.Paginas->SetName(QStringLiteral("PageControl1"));
    coluna->addWidget(p.Paginas, 1);
    p.Primeira = p.Paginas->AddPage(primeira);
    p.Primeira->SetName(nomePrimeira);
    p.Segunda = p.Paginas->AddPage(segunda);
    p.Segunda->SetName(nomeSegunda);
    return p;
}

// The callbacks keep plain pointers to the memo and pages, so those widgets must outlive the last
// run of `servico`. Clearing the memo here drops the log of an earlier run.
void LigaServicoTela(TServicoFaturamentoPedidos &servico, TMemo *memo, TPageControl *paginas,
                     TTabSheet *resultado)
{
    servico.Registra = [memo](const QString &linha) { memo->Lines().Add(linha); };
    servico.Pergunta = [](const QString &pergunta) {
        // Any answer other than Yes counts as no.
        return MostraMensagem(pergunta, MENS_CONFIRMACAO) == mrYes;
    };
    servico.MostraResultado = [paginas, resultado] { paginas->SetActivePage(resultado); };
    memo->Clear();
}

// Without `perguntar` the screen may close at once and `faturar` is not run.
bool PodeFecharSemFaturar(bool perguntar, const std::function<void()> &faturar)
{
    if (!perguntar)
        return true;
    const int resposta =
        MostraMensagem(QStringLiteral("Deseja faturar antes de sair?"), MENS_GRAVACAO);
    if (resposta == mrCancel)
        return false;
    if (resposta == mrYes)
        faturar();
    // Reached on No as well as after billing. `faturar` returns nothing, so its outcome can't hold
    // the screen open unless it throws.
    return true;
}
