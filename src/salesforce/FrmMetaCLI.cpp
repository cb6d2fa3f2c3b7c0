/*
 * Builds the client variant of a target grid whose general behaviour lives in the base class. A
 * fixed description of titles, columns and fields goes to the base constructor; the derived
 * constructor then adds a group with three code filters, each with its own lookup. SQLLinhas turns
 * the filled codes into the statement of the rows and its bound values. The edits are read when
 * the statement is built, not while the user types, and the select button passes control to the
 * inherited Seleciona.
 */
#include "salesforce/FrmMetaCLI.h"

#include "core/controls/CompCtrl.h"
#include "core/listings/CriadorLookup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFrmMetaCLI> FrmMetaCLI;

namespace {

// Describes one filter line. Nome is the stem of the component names: "Loc" yields EditLoc,
// EditLocDes and bbLoc.
struct TFiltroMetaCLI
{
    const char *Rotulo;
    const char *Nome;
    const char *Lista;
    const char *Codigo; // the statement by code
    const char *Listagem;
};

// The order is tied to the pointer arrays in the constructor: entry 0 fills the Loc members, 1 the
// RCA ones, 2 the Prom ones. In both statements of an entry :0 is the bound value, a code in the
// first and a name pattern in the second. The RCA and Prom lookups require parsit='A'; SQLLinhas
// makes no such test and uses the code as typed.
const TFiltroMetaCLI Filtros[] = {
    {"Localidade", "Loc", "Listagem de Localidades", "select locdes from loc where loccod=:0",
     "select loccod as Codigo,locdes as Localidade from loc where locdes like :0 order by "
     "locdes"},
    {"RCA", "RCA", "Listagem de RCAs",
     "select pardes from rca join par on rcaparcod=:0 and rcaparcod=parcod and parsit='A'",
     "select rcaparcod as Codigo,pardes as RCA from rca join par on pardes like :0 and "
     "rcaparcod=parcod and parsit='A' order by pardes"},
    {"Promotor", "Prom", "Listagem de Promotores",
     "select pardes from prom join par on promparcod=parcod and parsit='A' where parcod=:0",
     "select parcod,pardes from prom join par on promparcod=parcod and parsit='A' where pardes "
     "like :0 order by pardes"},
};

} // namespace

const TDesenhoGradeMeta &TFrmMetaCLI::DesenhoCliente()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The values are positional and must keep the order of the members of
    // TDesenhoGradeMeta.
    static const TDesenhoGradeMeta d = {QStringLiteral("FrmMetaCLI"),
                                        Txt("Manutenção de Meta Cliente"),
                                        Txt("DEFINIÇÃO DE META CLIENTE"),
                                        QStringLiteral("Clientes"),
                                        QStringLiteral("cliparcod"),
                                        {QStringLiteral("Cliente"), Txt("Razão"),
                                         QStringLiteral("Mt.Venda"), QStringLiteral("Mt.Mix"),
                                         QStringLiteral("Bonus.Mt.Valor"),
                                         QStringLiteral("Bonus.Mt.Mix")},
                                        QStringLiteral("METAS DOS CLIENTES"),
                                        QStringLiteral("CLIENTE "),
                                        QStringLiteral("Metas dos Clientes"),
                                        true,
                                        DesenhoMetaCliente(),
                                        2,
                                        {QStringLiteral("mc_valor"), QStringLiteral("mc_mix")}};
    return d;
}

TFrmMetaCLI::TFrmMetaCLI(QWidget *parent) : TGradeMetaParceiro(DesenhoCliente(), parent)
{
    GroupBoxParametros = new TGroupBox(AreaFiltros());
    GroupBoxParametros->SetName(QStringLiteral("GroupBoxParametros"));
    GroupBoxParametros->SetCaption(Txt("Parâmetros"));
    auto *g = new QGridLayout(GroupBoxParametros);
    // Addresses of the member pointers, so the loop can fill the named members; position i in the
    // three arrays belongs to Filtros[i].
    TEdit **codigos[] = {&EditLoc, &EditRCA, &EditProm};
    TEdit **descricoes[] = {&EditLocDes, &EditRCADes, &EditPromDes};
    TSpeedButton **botoes[] = {&bbLoc, &bbRCA, &bbProm};
    for (int i = 0; i < 3; ++i) {
        const TFiltroMetaCLI &f = Filtros[i];
        const QString nome = QString::fromLatin1(f.Nome);
        TEdit *codigo = new TEdit(GroupBoxParametros);
        codigo->SetName(QStringLiteral("Edit") + nome);
        // Eight digits give at most 99999999, which fits the int that SQLLinhas converts the text
        // to.
        codigo->SetMaxLength(8);
        codigo->setMaximumWidth(80);
        TCompCtrl::Cria(codigo)->AceitarNumeros();
        const QByteArray botao = "bb" + nome.toLatin1();
        const QByteArray descricao = "Edit" + nome.toLatin1() + "Des";
        TSpeedButton *lista =
            NovoBotaoLista(GroupBoxParametros, botao.constData(), QString::fromUtf8(f.Lista));
        lista->SetEnabled(true);
        TEdit *des = NovaDescricao(GroupBoxParametros, descricao.constData());
        auto *rotulo = new TLabel(QString::fromUtf8(f.Rotulo), GroupBoxParametros);
        g->addWidget(rotulo, i, 0);
        g->addLayout(LinhaControles({codigo, lista, des}), i, 1);
        *codigos[i] = codigo;
        *descricoes[i] = des;
        *botoes[i] = lista;
        // Capturing f by reference is sound because it refers to an element of the static table,
        // not to a local of the loop. Kinds other than 1 and 2 leave sql untouched.
        TCriadorLookup::Create(codigo, {des}, lista, [&f](QObject *, int tipo, QString &sql) {
            if (tipo == 1)
                sql = QString::fromUtf8(f.Codigo);
            else if (tipo == 2)
                sql = QString::fromUtf8(f.Listagem);
        });
    }
    AreaFiltros()->layout()->addWidget(GroupBoxParametros);
    tbSelecionar->OnClick = {this, &TFrmMetaCLI::tbSelecionarClick};
}

QString TFrmMetaCLI::SQLLinhas(QList<Variant> &parametros) const
{
    // The left join keeps clients without a target row, whose target columns come back null.
    // "where 1=1" lets every filter begin with "and", whichever of them is the first one filled.
    QString sql = QStringLiteral(
        "select cliparcod,pardes,mc_valor,mc_mix,mc_bonus_valor,mc_bonus_mix from cli join par "
        "on cliparcod=parcod left join meta_cliente on cliparcod=mc_cliparcod where 1=1 ");
    const struct
    {
        TEdit *edit;
        const char *coluna;
    } condicoes[] = {
        {EditRCA, "clircaparcod"}, {EditLoc, "cliloccod"}, {EditProm, "clipromparcod"}};
    for (const auto &c : condicoes) {
        const QString texto = c.edit->Text().trimmed();
        if (texto.isEmpty())
            continue;
        // The placeholder number is the size of the list before the value is appended, so the two
        // must stay in this order. Starting from an empty list, RCA 12 and promoter 7 give
        // clircaparcod=:0 and clipromparcod=:1 with the values 12 and 7.
        sql += QStringLiteral(" and ") + QString::fromLatin1(c.coluna) + QStringLiteral("=:") +
               QString::number(parametros.size()) + QLatin1Char(' ');
        // Text that is not a number converts to 0, so the condition then looks for code 0 instead
        // of being dropped.
        parametros << Variant(texto.toInt());
    }
    // The code breaks ties between clients of the same name, which keeps their order stable.
    return sql + QStringLiteral("order by pardes,cliparcod");
}

void TFrmMetaCLI::tbSelecionarClick(QObject *)
{
    Seleciona();
}
