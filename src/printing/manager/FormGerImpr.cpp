/*
 * Shows the layouts registered for a print operation and prints the chosen one. AbreFormGerImpr
 * creates the form, fills Operacao and Parametros, loads the layouts and shows the dialog modally;
 * both fields must be set before CarregaLayouts, which binds Operacao to the query. The print
 * button reads the current row's gerimprtipo: 'J' sends Parametros as separate arguments to the
 * Jasper viewer, while another type turns them into SQL conditions for the operation's text
 * routine. After either branch the dialog closes, even when printing raises an exception.
 */
#include "printing/manager/FormGerImpr.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/Listagens.h"
#include "core/printing/RelatorioJasper.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/Strings.h"
#include "printing/manager/RotinasTextoGerImpr.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

// Set by the constructor; as a QPointer it turns null by itself when the form is destroyed.
QPointer<TFormGerImpr> FormGerImpr;

TFormGerImpr::TFormGerImpr(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormGerImpr"));
    FormGerImpr = this;
    SetCaption(QStringLiteral("Gerenciador de Impressão - [v22.08.12.01]"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // The form sees keys before the focused control, so FormKeyDown also runs while the grid has
    // the focus.
    SetKeyPreview(true);

    QueryLayouts = new TQuery(&dbvux(), this);
    QueryLayouts->setObjectName(QStringLiteral("QueryLayouts"));
    // The operation's code in opgerimprsigla is selected along with the layout because
    // ImprimeTexto uses it to find the text routine.
    QueryLayouts->SQL().SetText(
        QStringLiteral("select gerimpr.*,opgerimprsigla from gerimpr join operacaogerimpr on "
                       "gerimpropgerimprcodigo = opgerimprcodigo where opgerimprsigla=:0 "
                       "order by gerimprcodigo"));
    DsLayouts = new TDataSource(this);
    DsLayouts->setObjectName(QStringLiteral("DsLayouts"));
    DsLayouts->SetDataSet(QueryLayouts);

    auto *layout = new QVBoxLayout(this);
    GBLayout = new TGroupBox(this);
    GBLayout->setObjectName(QStringLiteral("GBLayout"));
    auto *grupo = new QVBoxLayout(GBLayout);
    DBGrid1 = new TDBGrid(GBLayout);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetOptions(dgTitles | dgColLines | dgRowLines | dgRowSelect | dgAlwaysShowSelection);
    DBGrid1->SetDataSource(DsLayouts);
    TDBGridColumns &colunas = DBGrid1->Columns();
    colunas.BeginUpdate();
    const struct
    {
        const char *campo;
        QString titulo;
        int largura;
    } definicao[] = {{"gerimprrelatorio", QStringLiteral("Relatório"), 230},
                     {"gerimprarquivo", QStringLiteral("Arquivo"), 181}};
    for (const auto &d : definicao) {
        TColumn *coluna = colunas.Add();
        coluna->SetFieldName(QString::fromLatin1(d.campo));
        coluna->Title().SetCaption(d.titulo);
        coluna->SetWidth(d.largura);
    }
    colunas.EndUpdate();
    grupo->addWidget(DBGrid1);
    layout->addWidget(GBLayout);

    RGFormato = new TRadioGroup(this);
    RGFormato->setObjectName(QStringLiteral("RGFormato"));
    RGFormato->SetCaption(QStringLiteral("Formato de Saída"));
    RGFormato->SetColumns(3);
    // The order is tied to the table in FormatoSaida, which maps an item's position to its format
    // code: item 2, "PDF", gives "PDF", and item 3, "Texto", gives "TXT". Change both together.
    RGFormato->Items().AddStrings({QStringLiteral("Visualização"), QStringLiteral("Xls(Excel)"),
                                   QStringLiteral("PDF"), QStringLiteral("Texto"),
                                   QStringLiteral("CSV"), QStringLiteral("Html (Página Web)"),
                                   QStringLiteral("Docx (Word)"), QStringLiteral("Impressora")});
    RGFormato->SetItemIndex(0);
    layout->addWidget(RGFormato);

    auto *rodape = new QHBoxLayout;
    CBExibeParametros = new TCheckBox(this);
    CBExibeParametros->setObjectName(QStringLiteral("CBExibeParametros"));
    CBExibeParametros->SetCaption(QStringLiteral("Exibe parametros"));
    rodape->addWidget(CBExibeParametros);
    rodape->addStretch();
    BtnImprimir = new TButton(this);
    BtnImprimir->setObjectName(QStringLiteral("BtnImprimir"));
    BtnImprimir->SetCaption(QStringLiteral("&Imprimir"));
    rodape->addWidget(BtnImprimir);
    layout->addLayout(rodape);
    resize(460, 360);

    OnShow = {this, &TFormGerImpr::FormShow};
    OnKeyDown = {this, &TFormGerImpr::FormKeyDown};
    DBGrid1->OnKeyDown = {this, &TFormGerImpr::DBGrid1KeyDown};
    // The handler changes RGFormato, so it is attached after that control exists. The lambda
    // adapts the event's reference to the method's pointer.
    QueryLayouts->AfterScroll = [this](TDataSet &dataSet) { QueryLayoutsAfterScroll(&dataSet); };
    BtnImprimir->OnClick = {this, &TFormGerImpr::BtnImprimirClick};
}

bool TFormGerImpr::CarregaLayouts()
{
    // Closed first so that the query can run again with another Operacao.
    QueryLayouts->Close();
    QueryLayouts->Params()[0].SetAsString(Operacao);
    QueryLayouts->Open();
    if (QueryLayouts->IsEmpty())
        return false;
    // The first row marked 'S', else the last row.
    QueryLayouts->First();
    // Next on the last row sets Eof and leaves the cursor there. With the second of three rows
    // marked the loop stops on it; with none marked it ends on the third.
    while (QueryLayouts->FieldByName(QStringLiteral("gerimprpadrao")).AsString() !=
               QLatin1String("S") &&
           !QueryLayouts->Eof()) {
        QueryLayouts->Next();
    }
    // Called directly so that the format choice matches the row finally reached, without depending
    // on scroll events.
    QueryLayoutsAfterScroll(QueryLayouts);
    return true;
}

void TFormGerImpr::FormShow(QObject *)
{
    GBLayout->SetCaption(QStringLiteral("Opções de Layout -> \"") + Operacao + QLatin1Char('"'));
    // AbreFormGerImpr has normally loaded the layouts already; loading is left for a form shown
    // without it.
    if (!QueryLayouts->Active())
        CarregaLayouts();
    SetActiveControl(DBGrid1);
}

void TFormGerImpr::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(nullptr, key, 0, nullptr, this);
}

void TFormGerImpr::DBGrid1KeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_RETURN) {
        // Clearing the key marks Enter as handled, so it is not processed again after printing.
        key = 0;
        BtnImprimirClick(DBGrid1);
    }
}

void TFormGerImpr::QueryLayoutsAfterScroll(TDataSet *dataSet)
{
    // The order of the tests matters: the field is read only when the query is open and has a row.
    // Without a row the output formats are hidden.
    const bool jasper =
        dataSet->Active() && !dataSet->IsEmpty() &&
        dataSet->FieldByName(QStringLiteral("gerimprtipo")).AsString() == QLatin1String("J");
    RGFormato->SetVisible(jasper);
}

QString TFormGerImpr::FormatoSaida(int item)
{
    static const char *const formatos[] = {"VIS", "XLS",  "PDF",  "TXT",
                                           "CSV", "HTML", "DOCX", "IMPR"};
    // An index outside 0 to 7, such as -1 for no selection, gives an empty format. The 8 must
    // follow the size of the table.
    return item >= 0 && item < 8 ? QString::fromLatin1(formatos[item]) : QString();
}

QStringList TFormGerImpr::ArgumentosJasper(const QString &parametros, const QString &usuario)
{
    QStringList argumentos;
    // Cutting comes before decoding, so an encoded "&" does not split a value:
    // "P_NOME=A%26B&P_ID=5" gives "P_NOME=A&B" and "P_ID=5".
    for (const QString &parte : parametros.split(QLatin1Char('&'), Qt::SkipEmptyParts))
        argumentos << QUrl::fromPercentEncoding(parte.toUtf8());
    if (!usuario.isEmpty())
        argumentos << QStringLiteral("P_USU=") + usuario;
    return argumentos;
}

QStringList TFormGerImpr::MontaParametrosJasper() const
{
    // The code is read back from the table, so a user without a row gives an empty string and
    // ArgumentosJasper adds no P_USU.
    const auto usuario = AbreConsultaSQL(QStringLiteral("select parcod from par where parcod = :0"),
                                         Sessao.CodigoUsuario);
    const QString codigo =
        usuario->IsEmpty() ? QString() : usuario->FieldByName(QStringLiteral("parcod")).AsString();
    return ArgumentosJasper(Parametros, codigo);
}

QString TFormGerImpr::MontaCondicaoParametro(const QString &parametro, const QStringList &nomes)
{
    const qsizetype igual = parametro.indexOf(QLatin1Char('='));
    // Covers empty pieces too, so a text with "&&" or a trailing "&" adds no condition.
    if (igual < 0)
        return QString();
    const QString nome = parametro.left(igual).trimmed();
    const QString valor = parametro.mid(igual + 1).trimmed();
    // Name and value are joined into the SQL text rather than bound, so these patterns decide what
    // may enter it. The name needs at least one letter or digit after "P_" and admits no further
    // underscore.
    static const QRegularExpression nomeValido(QStringLiteral("^P_[A-Za-z0-9]+$"));
    static const QRegularExpression valorValido(QStringLiteral("^[0-9]+( *, *[0-9]+)*$"));
    const auto invalido = [&parametro] {
        return Exception(QStringLiteral("Parâmetro de impressão inválido: ") + parametro);
    };
    // The name is checked before the list is consulted, so a malformed name raises even if it
    // would have been ignored.
    if (!nomeValido.match(nome).hasMatch())
        throw invalido();
    // Skipped before the value is checked: "P_X=abc" is ignored when P_X is not in `nomes` and
    // raises when it is. Just the exact text "0" means no filter; "0,0" still becomes a list.
    if (!nomes.contains(nome, Qt::CaseInsensitive) || valor == QLatin1String("0"))
        return QString();
    if (!valorValido.match(valor).hasMatch())
        throw invalido();
    // With P_ID in `nomes`, "P_ID=3,5" gives " and P_ID in (3,5)" and "P_ID=7" gives " and P_ID =
    // 7 ".
    if (valor.contains(QLatin1Char(',')))
        return QStringLiteral(" and ") + nome + QStringLiteral(" in (") + valor + QLatin1Char(')');
    return QStringLiteral(" and ") + nome + QStringLiteral(" = ") + valor + QLatin1Char(' ');
}

QString TFormGerImpr::MontaCondicoesSQL(const QString &parametros, const QStringList &nomes)
{
    // Each condition begins with " and ", so the result has to follow an existing where condition.
    // One invalid piece raises and discards the whole text.
    QString condicoes;
    for (const QString &parametro : parametros.split(QLatin1Char('&')))
        condicoes += MontaCondicaoParametro(parametro, nomes);
    return condicoes;
}

void TFormGerImpr::ImprimeJasper()
{
    const QString formato = FormatoSaida(RGFormato->ItemIndex());
    const QStringList argumentos = MontaParametrosJasper();
    // The arguments are shown before the viewer starts, as already decoded and with the user's
    // code included.
    if (CBExibeParametros->Checked())
        MostraMensagem(argumentos.join(QStringLiteral("\r\n")), MENS_INFORMACAO);
    // The viewer takes one argument per parameter, whatever its value holds.
    ExecutaJasperViewer(QueryLayouts->FieldByName(QStringLiteral("gerimprarquivo")).AsString(),
                        argumentos, formato, QStringLiteral("N"));
}

void TFormGerImpr::ImprimeTexto()
{
    const QString operacao = QueryLayouts->FieldByName(QStringLiteral("opgerimprsigla")).AsString();
    const TRotinaTextoGerImpr *rotina = RotinaTextoGerImpr(operacao);
    if (!rotina)
        return; // an operation without text layouts prints nothing
    try {
        // The conditions replace the original text and cannot be converted again: " and P_ID = 7 "
        // would be read as a parameter named "and P_ID" and raise. If conversion fails, Parametros
        // keeps its value.
        Parametros = MontaCondicoesSQL(Parametros, rotina->Parametros);
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    // A known operation may have no routine behind it. The parameters were checked first, so an
    // invalid one is reported instead of this message.
    if (!rotina->Imprime) {
        MostraMensagem(QStringLiteral("Função ainda não disponível: ") + rotina->Nome,
                       MENS_ADVERTENCIA);
        return;
    }
    rotina->Imprime(QueryLayouts->FieldByName(QStringLiteral("gerimprarquivo")).AsString(),
                    Parametros);
}

void TFormGerImpr::BtnImprimirClick(QObject *)
{
    // Runs before the closing guard exists, so after this warning the dialog stays open for
    // another choice.
    if (!QueryLayouts->Active() || QueryLayouts->IsEmpty() ||
        QueryLayouts->FieldByName(QStringLiteral("gerimprcodigo")).AsInteger() < 1) {
        MostraMensagem(QStringLiteral("Selecione um layout de impressão"), MENS_ADVERTENCIA);
        return;
    }
    // The dialog closes also when the layout fails (its error then reaches the caller's
    // handler).
    struct Fecha
    {
        TFormGerImpr *form;
        ~Fecha() { form->Close(); }
    } fecha{this};
    // Any type other than 'J' is treated as a text layout.
    if (QueryLayouts->FieldByName(QStringLiteral("gerimprtipo")).AsString() == QLatin1String("J"))
        ImprimeJasper();
    else
        ImprimeTexto();
}

bool AbreFormGerImpr(const QString &operacao, const QString &parametros)
{
    // The form is owned here and destroyed on either return, which also clears the global
    // FormGerImpr.
    std::unique_ptr<TFormGerImpr> form(CreateForm<TFormGerImpr>());
    form->Operacao = operacao;
    form->Parametros = parametros;
    if (!form->CarregaLayouts()) {
        MostraMensagem(QStringLiteral("Relatório ainda não disponível nesta versão: ") + operacao,
                       MENS_ADVERTENCIA);
        return false;
    }
    form->ShowModal();
    // Tells that the dialog was shown, not that something was printed: closing it without printing
    // also gives true.
    return true;
}
