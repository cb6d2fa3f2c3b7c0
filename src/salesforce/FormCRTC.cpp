/*
 * Keeps one representative category's commission, discount and deduction percentages by collection
 * type, for the company of the session. The constructor passes a definition to the base form, then
 * adds the grid and the entry strip; the base calls back through the virtual methods to open rows,
 * list the strip's controls and store a line. A code typed or picked in the strip is resolved by
 * the lookup, compared with the rows already in the dataset, completed with percentages and
 * posted. These posts and deletes stay in the dataset's cache until the base's save writes them.
 */
#include "salesforce/FormCRTC.h"

#include "core/controls/UtilTela.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/DMFin.h"
#include "registrations/DMVen.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>

QPointer<TFormCRTC> FormCRTC;

namespace {

// Evaluated before the base constructor runs, because the base takes its dataset from Fonte; that
// is why the sales data module is obtained here.
TFormComissaoCategoria::TDefinicao DefinicaoCRTC()
{
    TFormComissaoCategoria::TDefinicao d;
    d.Nome = QStringLiteral("FormCRTC");
    d.Caption = QStringLiteral("Manutenção de Comissões por Tipo de Cobrança");
    d.Banner = QStringLiteral("Comissões/Tipo de Cobrança");
    d.NomeCodigo = QStringLiteral("EditAux");
    d.SQLBusca = QStringLiteral("select crcod,crdes from cr where crdes like :0 order by crdes");
    d.MensagemSemRegras = QStringLiteral("Informe ao menos uma Tipo de Cobrança para o R.C.A.: ");
    d.Fonte = ObtemDMVen()->DsCRTC;
    return d;
}

} // namespace

TFormCRTC::TFormCRTC(QWidget *parent) : TFormComissaoCategoria(DefinicaoCRTC(), parent)
{
    // An alias of the base's hidden edit, not a second control: both pointers show the same
    // category code.
    EditAux = EditCodigoCategoria;
    // The grid goes in before the strip because the base adds both to one vertical layout in call
    // order.
    ColocaGrade(GradeColunas(Cliente(), "DBGridCol", Fonte,
                             {{"crtctccod", "Tipo Cob.", 70},
                              {"CrtctcDes", "Descrição", 260},
                              {"crtcperccom", "% Comissão", 80},
                              {"crtcpercdesc", "% Desconto", 80},
                              {"crtcpercded", "% Dedução", 80}}));
    DBGridCol->SetOptions(DBGridCol->Options() | dgRowSelect);
    MontaEntrada();
}

TFormCRTC::~TFormCRTC() = default;

void TFormCRTC::MontaEntrada()
{
    auto *grupo = new TGroupBox(QString(), Cliente());
    grupo->SetName(QStringLiteral("GroupBoxTC"));
    auto *grade = new QGridLayout(grupo);
    LabelTC = RotuloEntrada(grupo, "LabelTC", "Tipo de Cobrança");
    Edit1 = EditEntrada(grupo, "Edit1", 8);
    bbTC = NovoBotaoLista(grupo, "bbTC", QStringLiteral("Listagem de Tipos de Cobrança"));
    EditCEDes = NovaDescricao(grupo, "EditCEDes");
    grade->addWidget(LabelTC, 0, 0);
    grade->addWidget(Edit1, 1, 0);
    grade->addWidget(bbTC, 1, 1);
    grade->addWidget(EditCEDes, 1, 2);
    // Columns 0 to 2 hold the code, its button and the description, so the percentages take 3, 4
    // and 5, each label in row 0 above its edit in row 1.
    int coluna = 3;
    // The tuples carry the addresses of the member pointers so that the loop can fill them in.
    for (auto [label, nomeLabel, texto, e, nome] :
         {std::tuple{&LabelPercCom, "LabelPercCom", "% Comissão", &Edit2, "Edit2"},
          std::tuple{&LabelPercDesc, "LabelPercDesc", "% Desconto", &Edit3, "Edit3"},
          std::tuple{&LabelPercDed, "LabelPercDed", "% Dedução", &Edit4, "Edit4"}}) {
        *label = RotuloEntrada(grupo, nomeLabel, texto);
        *e = PercentualEntrada(grupo, nome);
        grade->addWidget(*label, 0, coluna);
        grade->addWidget(*e, 1, coluna);
        ++coluna;
    }
    grade->setColumnStretch(2, 1);

    lookupTC_ = TCriadorLookup::Create(
        Edit1, {EditCEDes}, bbTC,
        [this](QObject *s, int tipo, QString &texto) { RetornaSQLLookup(s, tipo, texto); });
    lookupTC_->DefinirFonteListagem(ObtemDMFin()->DsTC);
    // A collection type resolved (left with a new code, or chosen in the listing) asks about
    // its row.
    const TNotifyEvent saida = Edit1->OnExit;
    // The handler found on OnExit is wrapped, not replaced, so this has to come after the lookup
    // is created.
    Edit1->OnExit = {this, [this, saida](QObject *s) {
                         // Read before the wrapped handler runs, since resolving the code can fill
                         // EditCEDes and hide that it was empty.
                         const bool mudou =
                             lookupTC_->CodigoAlterado() || EditCEDes->Text().isEmpty();
                         saida(s);
                         // A description still empty means the code was not resolved, so nothing
                         // is asked. Leaving an unchanged, resolved code does not repeat the
                         // question.
                         if (EmEdicao() && mudou && !EditCEDes->Text().isEmpty())
                             VerificaTipoCobrancaExistente();
                     }};
    const TNotifyEvent lista = bbTC->OnClick;
    // Unlike leaving Edit1, the button makes no test for a changed code: any description present
    // after the click leads to the check, even for the code that was already there.
    bbTC->OnClick = {this, [this, lista](QObject *s) {
                         lista(s);
                         if (EmEdicao() && !EditCEDes->Text().isEmpty())
                             VerificaTipoCobrancaExistente();
                     }};
    // Must stay last: ColocaEntrada disables and empties the strip through the lists below, which
    // return the pointers assigned above.
    ColocaEntrada(grupo);
}

void TFormCRTC::RetornaSQLLookup(QObject *controle, int tipo, QString &sql)
{
    // Another control or another kind leaves the text empty.
    sql.clear();
    if (controle != Edit1 && controle != bbTC)
        return;
    if (tipo == 1)
        sql = QStringLiteral("select tcdes from tc where tccod=:0");
    else if (tipo == 2)
        sql = QStringLiteral("select tccod,tcdes from tc where tcdes like :0 order by tcdes");
}

QList<QWidget *> TFormCRTC::Entradas() const
{
    // Edit1 has to be first, as the base focuses the first item of this list.
    return {Edit1, Edit2, Edit3, Edit4};
}

QList<QWidget *> TFormCRTC::Descricoes() const
{
    return {EditCEDes};
}

QList<QWidget *> TFormCRTC::ControlesEntrada() const
{
    return {LabelTC, LabelPercCom, LabelPercDesc, LabelPercDed, bbTC};
}

void TFormCRTC::AbreRegras()
{
    // Closed first so that the reopening uses the new values. The parameters are set by position:
    // 0 is the category, 1 the company.
    Dados->Close();
    Dados->Params()[0].SetValue(Variant(Categoria()));
    Dados->Params()[1].SetValue(Variant(Sessao.CodigoEmpresa));
    Dados->Open();
}

void TFormCRTC::VerificaTipoCobrancaExistente()
{
    // Locate also moves the dataset to the row found, and the reads and the Delete below act on
    // that current row.
    if (!Dados->Locate(QStringLiteral("crtctccod"), Variant(Edit1->Text().trimmed().toInt())))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        Edit2->SetText(
            TextoPercentual(Dados->FieldByName(QStringLiteral("crtcperccom")).AsFloat()));
        Edit3->SetText(
            TextoPercentual(Dados->FieldByName(QStringLiteral("crtcpercdesc")).AsFloat()));
        Edit4->SetText(
            TextoPercentual(Dados->FieldByName(QStringLiteral("crtcpercded")).AsFloat()));
        if (Edit2->CanFocus())
            Edit2->SetFocus();
        // Leaves the strip filled, so that Enter in Edit4 later finds the same row and edits it.
        return;
    }
    // Every answer but mrAlterar ends with an empty strip; only mrExcluir removes the row first.
    if (resposta == QLatin1String("mrExcluir"))
        Dados->Delete();
    LimpaEntrada();
    LookupConcluido = true;
    FocaPrimeiraEntrada();
}

void TFormCRTC::ConfirmaLinha()
{
    if (Edit1->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o Tipo de Cobrança."), MENS_ADVERTENCIA);
        if (Edit1->CanFocus())
            Edit1->SetFocus();
        return;
    }
    GravaTipoCobranca();
}

void TFormCRTC::GravaTipoCobranca()
{
    const int tipo = Edit1->Text().trimmed().toInt();
    // Searching first keeps one row per collection type: entering type 5 twice edits its row the
    // second time instead of appending another.
    if (Dados->Locate(QStringLiteral("crtctccod"), Variant(tipo)))
        Dados->Edit();
    else
        Dados->Append();
    // An appended row has no company or category yet, so they come from the session and the hidden
    // edit, the same values AbreRegras opens with.
    Dados->FieldByName(QStringLiteral("crtcempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    Dados->FieldByName(QStringLiteral("crtccrcod")).SetAsInteger(Categoria());
    Dados->FieldByName(QStringLiteral("crtctccod")).SetAsInteger(tipo);
    Dados->FieldByName(QStringLiteral("crtcperccom")).SetAsFloat(ValorPercentual(Edit2));
    Dados->FieldByName(QStringLiteral("crtcpercdesc")).SetAsFloat(ValorPercentual(Edit3));
    Dados->FieldByName(QStringLiteral("crtcpercded")).SetAsFloat(ValorPercentual(Edit4));
    Dados->Post();
    LimpaEntrada();
    LookupConcluido = true;
    FocaPrimeiraEntrada();
}

void TFormCRTC::CarregaLinhaGrade()
{
    // Only the code is loaded. With the focus in Edit1, leaving it goes through the usual check,
    // and answering mrAlterar there brings the percentages.
    Edit1->SetText(Dados->FieldByName(QStringLiteral("crtctccod")).AsString());
    if (Edit1->CanFocus())
        Edit1->SetFocus();
}

QWidget *TFormCRTC::UltimaEntrada() const
{
    return Edit4;
}
