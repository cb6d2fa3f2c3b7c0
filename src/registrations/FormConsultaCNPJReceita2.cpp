/*
 * Asks a web service for a company's registration by CNPJ, shows the JSON answer in read-only
 * edits and lets the user accept it for import. The constructor lays out the form and wires the
 * buttons; the consultation handler then does the request, the checks and the filling in one pass.
 * The import button links the two steps: it is switched off at the start of each consultation and
 * on again only after the edits have been filled. Accepting copies nothing here, it just sets
 * Importar and the modal result, so the data stays in the edits. Each failure ends as one message
 * shown after the request.
 */
#include "registrations/FormConsultaCNPJReceita2.h"

#include "core/controls/CompCtrl.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/net/UrlText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"

#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVBoxLayout>

#include <optional>

namespace {

// Shown when the answer is not a JSON object, and for network errors that do not count as the
// service being unreachable.
const QString FalhaConsulta = QStringLiteral("Erro ao consultar CNPJ/CPF. Verifique se os dados "
                                             "estão corretos ou tente novamente mais tarde.");

// A member of the answer as text (numbers without decimals as integers; null as empty).
QString TextoJson(const QJsonObject &objeto, const char *chave)
{
    // A missing key gives an undefined value, which passes every test below and returns empty
    // text, as do arrays and nested objects.
    const QJsonValue valor = objeto.value(QLatin1String(chave));
    if (valor.isString())
        return valor.toString();
    if (valor.isDouble()) {
        const double numero = valor.toDouble();
        const qint64 inteiro = qint64(numero);
        // A value that survives the round trip through an integer prints without decimals: 1500.0
        // gives "1500", while 12.5 does not survive it and gives "12.5".
        return double(inteiro) == numero ? QString::number(inteiro)
                                         : QString::number(numero, 'g', 15);
    }
    if (valor.isBool())
        return valor.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

} // namespace

TFormConsultaCNPJReceita2::TFormConsultaCNPJReceita2(QWidget *parent,
                                                     const TServicosConsulta &servicos)
    : TForm(parent), servicos_(servicos)
{
    setObjectName(QStringLiteral("FormConsultaCNPJReceita2"));
    SetCaption(QStringLiteral("Consulta CNPJ"));
    SetPosition(poScreenCenter);
    // The form sees keys before the focused control, so Escape reaches FormKeyDown from any edit.
    SetKeyPreview(true);
    resize(640, 420);

    auto *coluna = new QVBoxLayout(this);
    PanelTitulo = new TPanel(this);
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetCaption(QStringLiteral("CONSULTA CNPJ RECEITA FEDERAL"));
    PanelTitulo->setMinimumHeight(32);
    coluna->addWidget(PanelTitulo);

    auto *grade = new QGridLayout;
    coluna->addLayout(grade);
    int linha = 0;
    grade->addWidget(new TLabel(QStringLiteral("CNPJ (somente números)"), this), linha, 0);
    Edit_CNPJ = new TEdit(this);
    Edit_CNPJ->SetName(QStringLiteral("Edit_CNPJ"));
    // Room for a CNPJ typed with punctuation, 14 digits and 4 separators as in 12.345.678/0001-95;
    // the separators are dropped when consulting.
    Edit_CNPJ->SetMaxLength(18);
    TCompCtrl::Cria(Edit_CNPJ);
    grade->addWidget(Edit_CNPJ, linha, 1);
    bbComsultar = new TButton(QStringLiteral("Consultar"), this);
    bbComsultar->SetName(QStringLiteral("bbComsultar"));
    bbComsultar->SetHint(QStringLiteral("Consultar CNPJ na Receita Federal"));
    // Moves on to the next row, where the results begin.
    grade->addWidget(bbComsultar, linha++, 2);

    // The result edits, read-only, two to a line.
    int coluna2 = 0;
    // Places a label and its edit at a running grid position, held in linha and coluna2 and shared
    // by reference, so the order of the calls below decides the layout. coluna2 is 0 for the left
    // pair and 2 for the right one.
    auto resultado = [&](const char *nome, const QString &rotulo, bool largo = false) {
        auto *edit = CriaEditDescricao(this, QString::fromLatin1(nome));
        // A wide edit needs a whole row, so a row with only its left pair filled is closed first;
        // otherwise the two would overlap.
        if (largo && coluna2 != 0) {
            ++linha;
            coluna2 = 0;
        }
        grade->addWidget(new TLabel(rotulo, this), linha, coluna2);
        // A wide edit spans grid columns 1 to 3, a normal one only the column after its label.
        grade->addWidget(edit, linha, coluna2 + 1, 1, largo ? 3 : 1);
        if (largo || coluna2 != 0) {
            ++linha;
            coluna2 = 0;
        } else {
            coluna2 = 2;
        }
        return edit;
    };
    Edit_Inscricao = resultado("Edit_Inscricao", QStringLiteral("CNPJ"));
    Edit_Situacao = resultado("Edit_Situacao", QStringLiteral("Situação Cadastral"));
    Edit_DtSituacao = resultado("Edit_DtSituacao", QStringLiteral("Data da Situação"));
    Edit_DtAbertura = resultado("Edit_DtAbertura", QStringLiteral("Abertura"));
    Edit_Nome = resultado("Edit_Nome", QStringLiteral("Razão"), true);
    Edit_Fantasia = resultado("Edit_Fantasia", QStringLiteral("Fantasia"), true);
    Edit_Endereco = resultado("Edit_Endereco", QStringLiteral("Logradouro"), true);
    Edit_Numero = resultado("Edit_Numero", QStringLiteral("Número"));
    Edit_Complemento = resultado("Edit_Complemento", QStringLiteral("Complemento"));
    Edit_Cep = resultado("Edit_Cep", QStringLiteral("CEP"));
    Edit_Fone = resultado("Edit_Fone", QStringLiteral("Telefone"));
    Edit_email = resultado("Edit_email", QStringLiteral("E-mail"), true);
    // The wide e-mail edit left a fresh row, so Bairro goes left, Município right, and UF starts
    // the row after.
    Edit_Bairro = resultado("Edit_Bairro", QStringLiteral("Bairro"));
    Edit_Minicipio = resultado("Edit_Minicipio", QStringLiteral("Município"));
    Edit_UF = resultado("Edit_UF", QStringLiteral("UF"));
    // Only the edit columns grow with the window; the labels keep their width.
    grade->setColumnStretch(1, 1);
    grade->setColumnStretch(3, 1);

    bbImportar = new TButton(QStringLiteral("Importar dados da Receita"), this);
    bbImportar->SetName(QStringLiteral("bbImportar"));
    // Nothing to import until a consultation has filled the results.
    bbImportar->SetEnabled(false);
    coluna->addStretch(1);
    coluna->addWidget(bbImportar, 0, Qt::AlignRight);

    bbComsultar->OnClick = [this](QObject *s) { bbComsultarClick(s); };
    bbImportar->OnClick = [this](QObject *s) { bbImportarClick(s); };
    OnKeyDown = [this](QObject *s, int &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    SetActiveControl(Edit_CNPJ);
}

void TFormConsultaCNPJReceita2::FormKeyDown(QObject *, int &key, TShiftState)
{
    // Setting the key to 0 marks it as handled, so it is not processed further. Importar is left
    // untouched on this way out.
    if (key == VK_ESCAPE) {
        key = 0;
        Close();
    }
}

void TFormConsultaCNPJReceita2::bbComsultarClick(QObject *)
{
    const QString cnpj = ExtraiDigitos(Edit_CNPJ->Text());
    // Only the results of this consultation may be imported: a failed one leaves nothing to
    // import, not the results of the document asked before.
    bbImportar->SetEnabled(false);
    // The message to show; none when the results were filled.
    std::optional<QString> falha;
    try {
        // With no address configured nothing is sent; the throw joins the handling of a failed
        // request below.
        if (servicos_.CNPJ.isEmpty())
            throw ENetError(MensagemCNPJIndisponivel, ENetError::TKind::Connection);
        THttpClient cliente;
        servicos_.Configura(cliente);
        // An error status may carry the service's own message: the body is read anyway.
        cliente.SetRaiseOnHttpError(false);
        cliente.SetHeader("Accept", "application/json");
        const THttpResponse resposta =
            cliente.Get(JoinUrl(servicos_.CNPJ, QStringLiteral("/v1/cnpj/") + cnpj));
        // A body of nothing but white space counts as no answer and gets its own message.
        const QByteArray corpo = resposta.Body.trimmed();
        if (corpo.isEmpty()) {
            falha = QStringLiteral("Não foi possível obter resposta da ") + servicos_.NomeCNPJ +
                    QStringLiteral(". Verifique a conexão.");
        } else {
            QJsonParseError erro;
            const QJsonDocument documento = QJsonDocument::fromJson(corpo, &erro);
            // Malformed JSON and a valid array both end here. This text is not shown: the
            // Exception handler below replaces it with FalhaConsulta.
            if (erro.error != QJsonParseError::NoError || !documento.isObject())
                throw Exception(QStringLiteral("Resposta inválida."));
            const QJsonObject dados = documento.object();
            // The service's own error comes before the length test, so its message wins. An answer
            // without "status" reads as empty and goes on.
            if (TextoJson(dados, "status").compare(QLatin1String("ERROR"), Qt::CaseInsensitive) ==
                0) {
                falha = QStringLiteral("Erro na consulta: ") + TextoJson(dados, "message");
            } else if (cnpj.size() != 14) {
                falha = QStringLiteral("CNPJ inválido. Verifique os dados informados.");
            } else {
                const std::pair<TEdit *, const char *> campos[] = {
                    {Edit_Inscricao, "cnpj"},
                    {Edit_Situacao, "situacao"},
                    {Edit_DtSituacao, "data_situacao"},
                    {Edit_DtAbertura, "abertura"},
                    {Edit_Nome, "nome"},
                    {Edit_Fantasia, "fantasia"},
                    {Edit_Endereco, "logradouro"},
                    {Edit_Numero, "numero"},
                    {Edit_Complemento, "complemento"},
                    {Edit_Cep, "cep"},
                    {Edit_Fone, "telefone"},
                    {Edit_email, "email"},
                    {Edit_Bairro, "bairro"},
                    {Edit_Minicipio, "municipio"},
                    {Edit_UF, "uf"}};
                // All fifteen result edits are rewritten, and a key missing from the answer blanks
                // its edit, so nothing of an earlier company mixes with this one.
                for (const auto &[edit, chave] : campos)
                    edit->SetText(TextoJson(dados, chave));
                bbImportar->SetEnabled(true);
            }
        }
    } catch (const ENetError &e) {
        falha = ServicoInalcancavel(e) ? MensagemCNPJIndisponivel : FalhaConsulta;
    } catch (const Exception &) {
        falha = FalhaConsulta;
    }
    // After a failure the edits still show the previous results, if any; it is the disabled import
    // button that keeps them from being accepted.
    if (falha)
        MostraMensagem(*falha, MENS_ADVERTENCIA);
}

void TFormConsultaCNPJReceita2::bbImportarClick(QObject *)
{
    // Set only here, so it tells an accepted import from a form that was merely closed.
    Importar = true;
    SetModalResult(mrOk);
}
