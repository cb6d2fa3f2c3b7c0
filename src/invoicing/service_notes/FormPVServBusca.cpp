/*
 * Lets the user find a service note and hands the chosen one back to the caller. The status boxes,
 * the client and the note number feed MontarSQLBusca, which builds one parameterised statement and
 * passes it with the typed pattern to AbreBusca of the base form. The rows land in QueryLoc, which
 * the grid shows and DesenhaCelula colours by status and protocol. A double click puts the note's
 * code in ServcodEscolhido, reopens QServ on it when one was given and closes the form; Cancela
 * resets that code to 0.
 */
#include "invoicing/service_notes/FormPVServBusca.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Sessao.h"
#include "core/forms/FormConsulta.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/SQLListagem.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "sales_queries/UtilTelasConsulta.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStringList>

#include <utility>

TFormPVServBusca::TFormPVServBusca(QWidget *parent) : TFormBuscaCesta(parent)
{
    setObjectName(QStringLiteral("FormPVServBusca"));
    SetCaption(QStringLiteral("Busca - v24.11.14.01"));
    resize(1000, 540);
    SetKeyPreview(true);

    auto *filtros = new QWidget(this);
    filtros->setObjectName(QStringLiteral("PanelFiltros"));
    auto *grade = new QGridLayout(filtros);
    grade->setContentsMargins(6, 4, 6, 4);
    cbAP = CheckConsulta(filtros, "cbAP", QStringLiteral("Aberto"), true);
    cbFT = CheckConsulta(filtros, "cbFT", QStringLiteral("Faturado"), false);
    cbSA = CheckConsulta(filtros, "cbSA", QStringLiteral("Entrada"), false);
    auto *status = new QHBoxLayout;
    for (TCheckBox *c : {cbAP, cbFT, cbSA}) {
        status->addWidget(c);
        // Attached after CheckConsulta has returned, so nothing done to a box while it is created
        // can start a search on a half-built form.
        c->OnClick = [this](QObject *) { Selecionar(); };
    }
    status->addStretch(1);
    grade->addLayout(status, 0, 1, 1, 4);
    EditDev = CriaFiltroCodigo(
        filtros, grade, 1, "Cliente", "EditDev", bbDev, "bbDev", {&EditDevDes, &EditDevFan},
        {"EditDevDes", "EditDevFan"},
        [](QObject *, int tipo, QString &sql) { sql = SQLLookupCliente(tipo); },
        [this] { Selecionar(); });
    EditNota = new TEdit(filtros);
    EditNota->SetName(QStringLiteral("EditNota"));
    EditNota->setMaximumWidth(80);
    grade->addWidget(new TLabel(QStringLiteral("Nota"), filtros), 2, 0);
    grade->addWidget(EditNota, 2, 1);
    EditNota->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaNumerica(k); };
    // The number filter searches when the field is left, not at each key, so a partly typed number
    // runs no query.
    EditNota->OnExit = [this](QObject *) { Selecionar(); };
    grade->setColumnStretch(3, 1);
    // Index 0 puts the filters ahead of whatever the base form has already placed in its layout.
    Layout()->insertWidget(0, filtros);

    // The first name of each entry has to match a column or alias of the select in MontarSQLBusca,
    // apart from letter case; renaming one side alone leaves the column without data.
    CriaColunas({{"servcod", "Código", 60},
                 {"servnfnum", "Número", 60},
                 {"servcadhorario", "Dt.Lan", 120},
                 {"cliente", "Cliente", 200},
                 {"servvltotal", "Total", 75},
                 {"cob", "Cob", 50},
                 {"plpg", "Pl.Pg", 90},
                 {"opnf", "Oper", 90},
                 {"servsta", "Posição", 80},
                 {"fantasia", "Fantasia", 130},
                 {"localidade", "Localidade", 110},
                 {"cidade", "Cidade", 110},
                 {"uf", "UF", 30}});
    QueryLoc->AddField(QStringLiteral("servvltotal"), ftFloat)
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    AdicionaBotaoFechar();

    LigaExibicaoSelecionando();
    OnKeyDown = {this, &TFormBuscaCesta::FormKeyDown};
}

TFormPVServBusca::~TFormPVServBusca() = default;

// Takes `padrao` as the pattern for :0, matched against the note's code cast to text because
// `like` compares characters. The company condition is always present; the status, client and
// number conditions narrow the list further.
void TFormPVServBusca::MontarSQLBusca(const QString &padrao)
{
    QList<QPair<QString, Variant>> valores{
        {QStringLiteral("empresa"), Variant(Sessao.CodigoEmpresa)}};
    QStringList l;
    // The words produced by this case are what CorNota compares, so changing one here changes the
    // row colours. The where clause still sees the stored codes, since an output alias is not
    // visible there. The inner joins drop a note without its operation or client row, while the
    // left joins keep one that has no collection type, plan or electronic note. In `opnf`, parts
    // 5, 12 and X give "5-12-X".
    l << QStringLiteral("select servcod,servnfnum,servempparcod,") << QStringLiteral("       (case")
      << QStringLiteral("              when servsta='AA' then 'ABERTO'")
      << QStringLiteral("              when servsta='FT' then 'FATURADO'")
      << QStringLiteral("              when servsta='SA' then 'ENTRADA'")
      << QStringLiteral("              else servsta") << QStringLiteral("       end) as servsta,")
      << QStringLiteral("       par2.pardes as Cliente,par2.parfan as Fantasia,servvltotal,")
      << QStringLiteral("       servcadhorario,locdes as Localidade,mundes as Cidade,")
      << QStringLiteral("       munufsigla as uf,tctdoc as Cob,plpgdes as PlPg,")
      << QStringLiteral("       nfeserv_infprot_nprot,")
      << QStringLiteral("       cast(opnftopnfcod||'-'||opnfcod||'-'||opnfesp as varchar) as opnf")
      << QStringLiteral("from serv") << QStringLiteral("     join opnf on opnfcod = servopnfcod")
      << QStringLiteral("     join par as par2 on servcliparcod = par2.parcod")
      << QStringLiteral("     join cli on servcliparcod = cliparcod")
      // a client without delivery town or locality keeps his notes findable
      << QStringLiteral("     left join mun on muncod = climuncodent")
      << QStringLiteral("     left join loc on cliloccod = loccod")
      << QStringLiteral("     left join tc on servtccod = tccod")
      << QStringLiteral("     left join plpg on servplpgcod = plpgcod")
      << QStringLiteral("     left join nfeserv on nfeservservcod = servcod")
      << QStringLiteral("where cast(servcod as varchar(254)) like :0 and ")
      << QStringLiteral("      servempparcod = :empresa");
    // The status boxes: '00' keeps the list valid with none ticked (nothing is found).
    QStringList status{QStringLiteral("'00'")};
    for (const auto &[c, sta] :
         {std::pair{cbAP, "'AA'"}, std::pair{cbFT, "'FT'"}, std::pair{cbSA, "'SA'"}})
        if (c->Checked())
            status << QString::fromLatin1(sta);
    // With Aberto and Faturado ticked this reads: and servsta in ('00','AA','FT').
    l << QStringLiteral("and servsta in (") + status.join(u',') + u')';
    for (const auto &[edit, coluna] :
         {std::pair{EditDev, "servcliparcod"}, std::pair{EditNota, "servnfnum"}}) {
        // Whether a filter applies depends on the text, not on the number: a blank edit adds
        // nothing, while a typed 0 still adds its condition. The column name doubles as the
        // parameter name, so the number edit adds "servnfnum = :servnfnum" and binds its value
        // under the same name.
        const int codigo = CodigoFiltro(edit);
        if (edit->Text().trimmed().isEmpty())
            continue;
        const QString nome = QString::fromLatin1(coluna);
        l << QStringLiteral(" and ") + nome + QStringLiteral(" = :") + nome;
        valores << qMakePair(nome, Variant(codigo));
    }
    l << QStringLiteral("order by servcod desc");
    AbreBusca(l.join(u'\n'), valores, padrao);
    // Applied again once the new statement is open, on the field the query then holds; the test
    // covers a result without that column.
    if (TField *total = QueryLoc->FindField(QStringLiteral("servvltotal")))
        total->SetDisplayFormat(QStringLiteral("#,##0.00"));
    // A new statement searches on the note's code again.
    ColunaBuscaAtual = 0;
}

// Does nothing on a closed or empty list. Otherwise the code is read first, while QueryLoc is
// still on the chosen row, and Selecionado is set before either way of closing.
void TFormPVServBusca::DBGridBDblClick(QObject *)
{
    if (!QueryLoc->Active() || QueryLoc->IsEmpty())
        return;
    ServcodEscolhido = QueryLoc->FieldByName(QStringLiteral("servcod")).AsInteger();
    if (QServ) {
        QServ->Close();
        // Bound by position: the statement in QServ must have the note's code as its first
        // parameter and the company as its second. It is closed beforehand so that Open runs with
        // the new values.
        QServ->Params()[0].SetAsInteger(ServcodEscolhido);
        QServ->Params()[1].SetAsInteger(Sessao.CodigoEmpresa);
        QServ->Open();
    }
    Selecionado = true;
    if (IsModal())
        SetModalResult(mrOk);
    else
        Close();
}

// Clears the choice before the base form's own cancelling, so a code left from an earlier double
// click is not taken for a selection.
void TFormPVServBusca::Cancela()
{
    ServcodEscolhido = 0;
    QueryLoc->Close();
    TFormBuscaCesta::Cancela();
}

// Kind 1 returns the name and trade name for one code, in the order of the edits EditDevDes and
// EditDevFan; any other kind gives the listing by name. The join with cli leaves out those in par
// that are not clients.
QString TFormPVServBusca::SQLLookupCliente(int tipo)
{
    return tipo == 1 ? QStringLiteral("select pardes, parfan from par join cli on parcod = "
                                      "cliparcod and parcod = :0")
                     : QStringLiteral("select parcod, pardes as Descrição, parfan as Fantasia, "
                                      "parcnpjcpf as CNPJ from par join cli on parcod = "
                                      "cliparcod where pardes like :0 order by pardes");
}

// The protocol is tested first and outweighs the status: a FATURADO note is green with a protocol
// and gray without one. ENTRADA, and a status the select passes through untranslated, end up green
// as well.
TColor TFormPVServBusca::CorNota(const QString &status, const QString &protocolo)
{
    if (!protocolo.trimmed().isEmpty())
        return clGreen;
    if (status == QLatin1String("FATURADO"))
        return clGray;
    if (status == QLatin1String("ABERTO"))
        return clBlack;
    return clGreen;
}

void TFormPVServBusca::DesenhaCelula(const QRect &rect, int, TColumn *coluna, TGridDrawState estado)
{
    if (!coluna || !coluna->Field() || !QueryLoc->Active() || QueryLoc->IsEmpty())
        return;
    // The protocol is not a grid column; it is in the select for this colour, and FieldByName
    // needs it to stay there.
    const TColor cor =
        CorNota(QueryLoc->FieldByName(QStringLiteral("servsta")).AsString(),
                QueryLoc->FieldByName(QStringLiteral("nfeserv_infprot_nprot")).AsString());
    // A selected cell in white.
    DesenhaCelulaGrid(DBGridB, estado.testFlag(gdSelected) ? clWhite : cor, rect, this, estado,
                      coluna);
}
