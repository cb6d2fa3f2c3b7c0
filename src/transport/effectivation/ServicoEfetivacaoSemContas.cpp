/*
 * Stamps the marked rows of a document grid as effectivated, and decides whether a set of marked
 * rows may be effectivated or unfolded at all. DocumentosMarcados copies the marked rows into a
 * list, and the two Validar functions read that list and answer by throwing TRecusaEfetivacao, so
 * a normal return means acceptance. PossuiContas and TipoEfetivacaoSelecionada look at the first
 * element alone, which speaks for the whole list only after those checks have passed. Efetivar
 * runs none of the checks and reads the grid itself, so callers validate first.
 */
#include "transport/effectivation/ServicoEfetivacaoSemContas.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <utility>

void TServicoEfetivacaoSemContas::Efetivar(TDataSet &documentos)
{
    documentos.DisableControls();
    // With the filter on, the loop below visits the marked rows only and needs no test of its own.
    documentos.SetFilter(QStringLiteral(" chk = 'X' "));
    documentos.SetFiltered(true);
    // Shared by the failing and the normal exit, so the screen does not stay filtered or frozen
    // after an exception.
    const auto desfaz = [&documentos] {
        documentos.SetFiltered(false);
        documentos.EnableControls();
    };
    try {
        // Code order: two stations stamping overlapping sets take the rows in one order.
        QList<std::pair<int, QString>> marcados;
        for (documentos.First(); !documentos.Eof(); documentos.Next())
            marcados.append(
                {documentos.FieldByName(QStringLiteral("codigo")).AsInteger(),
                 documentos.FieldByName(QStringLiteral("numero")).AsString().trimmed()});
        std::sort(marcados.begin(), marcados.end());
        // With nothing marked no transaction is opened and the call ends silently.
        if (!marcados.isEmpty()) {
            TControleTransacao::Iniciar(this);
            try {
                const QDateTime data = DataHoraServidor();
                QStringList tomados;
                // The loop goes on after a document is found taken, so that the message can name
                // them all. With codes 12, 7 and 9 marked and 9 already taken, 7 and 12 are
                // stamped, 9 is collected, and the exception below makes Cancelar undo both
                // stamps.
                for (const auto &[codigo, numero] : marcados)
                    if (!TServicoMarcarComoEfetivada::MarcarSeNaoEfetivada(Tipo(), codigo, data))
                        tomados.append(numero);
                if (!tomados.isEmpty())
                    throw Exception(
                        QStringLiteral("Documento(s) já efetivado(s) por outro usuário: ") +
                        tomados.join(QStringLiteral(", ")));
                TControleTransacao::Confirmar(this);
            } catch (...) {
                TControleTransacao::Cancelar(this);
                throw;
            }
        }
    } catch (...) {
        desfaz();
        throw;
    }
    desfaz();
}

namespace {

void Selecao(const QList<TDocumentoMarcado> &m)
{
    if (m.isEmpty())
        throw TRecusaEfetivacao(QStringLiteral("Selecione pelo menos um item para efetivação"),
                                false);
}

void SoPendentes(bool soPendentes)
{
    // The true flag sets this refusal apart from the others, which all pass false: the cause is
    // the filter, not the marked rows.
    if (!soPendentes)
        throw TRecusaEfetivacao(QStringLiteral("Selecione apenas Notas pendentes."), true);
}

void Contas(const QList<TDocumentoMarcado> &m, bool soPendentes)
{
    // Tested before the rows are compared, so a wrong situation filter is reported ahead of mixed
    // titles.
    SoPendentes(soPendentes);
    for (const TDocumentoMarcado &d : m)
        if (d.TemConta != m.first().TemConta)
            throw TRecusaEfetivacao(QStringLiteral("Não é possível efetivar notas Com contas e "
                                                   "Sem contas simultaneamente."),
                                    false);
}

void Empresas(const QList<TDocumentoMarcado> &m, bool soPendentes)
{
    SoPendentes(soPendentes);
    for (const TDocumentoMarcado &d : m)
        if (d.Empresa != m.first().Empresa)
            throw TRecusaEfetivacao(
                QStringLiteral("Não é possível efetivar notas de Empresas diferentes."), false);
}

void Origem(const QList<TDocumentoMarcado> &m)
{
    for (const TDocumentoMarcado &d : m)
        if (d.Tipo != m.first().Tipo)
            throw TRecusaEfetivacao(QStringLiteral("Selecione apenas documentos de uma mesma "
                                                   "origem. (Somente Notas, somente CTe, somente "
                                                   "Serviços)"),
                                    false);
}

// Counts distinct numbers, not rows: two rows numbered 10 pass even with credit, while 10 and 11
// are refused as soon as one of them has credit above zero. Several numbers without credit pass.
void DevolucaoSimultanea(const QList<TDocumentoMarcado> &m)
{
    QSet<QString> numeros;
    bool credito = false;
    for (const TDocumentoMarcado &d : m) {
        numeros.insert(d.Numero);
        credito = credito || d.CredDevol > 0;
    }
    if (numeros.size() > 1 && credito)
        throw TRecusaEfetivacao(
            QStringLiteral("Não é possível desdobrar notas com Devolução simultaneamente."), false);
}

void SemContas(const QList<TDocumentoMarcado> &m)
{
    // Reading the first row is enough because Contas has already refused a mix of documents with
    // and without titles; this check must stay after it.
    if (!m.isEmpty() && !m.first().TemConta)
        throw TRecusaEfetivacao(QStringLiteral("Não é possível desdobrar notas Sem contas "
                                               "(Bonificação/Simples Remessa/Troca)."),
                                false);
}

} // namespace

// The first check that fails throws, so the order decides which message the user gets when several
// rules are broken. Selecao comes first because the other checks accept an empty list.
void ValidarEfetivacaoDocumentos(const QList<TDocumentoMarcado> &marcados, bool soPendentes)
{
    Selecao(marcados);
    Contas(marcados, soPendentes);
    Empresas(marcados, soPendentes);
    DevolucaoSimultanea(marcados);
    Origem(marcados);
}

void ValidarDesdobramentoDocumentos(const QList<TDocumentoMarcado> &marcados, bool soPendentes)
{
    Selecao(marcados);
    Contas(marcados, soPendentes);
    Empresas(marcados, soPendentes);
    Origem(marcados);
    SemContas(marcados);
    DevolucaoSimultanea(marcados);
}

// A closed or empty dataset gives an empty list, which Selecao then turns into a refusal.
QList<TDocumentoMarcado> DocumentosMarcados(TDataSet &documentos)
{
    QList<TDocumentoMarcado> marcados;
    if (!documentos.Active() || documentos.IsEmpty())
        return marcados;
    // The scan moves the cursor, so the position is kept here and restored before the controls are
    // enabled again.
    const TBookmark atual = documentos.Bookmark();
    documentos.DisableControls();
    for (documentos.First(); !documentos.Eof(); documentos.Next()) {
        if (documentos.FieldByName(QStringLiteral("chk")).AsString().trimmed() !=
            QLatin1String("X"))
            continue;
        TDocumentoMarcado d;
        d.Tipo = documentos.FieldByName(QStringLiteral("tipo")).AsString().trimmed();
        // Anything other than "N", a blank included, counts as having titles.
        d.TemConta = documentos.FieldByName(QStringLiteral("temconta")).AsString().trimmed() !=
                     QLatin1String("N");
        d.Empresa = documentos.FieldByName(QStringLiteral("empparcod")).AsInteger();
        d.Numero = documentos.FieldByName(QStringLiteral("numero")).AsString().trimmed();
        d.CredDevol = documentos.FieldByName(QStringLiteral("creddevol")).AsFloat();
        marcados.append(d);
    }
    documentos.GotoBookmark(atual);
    documentos.EnableControls();
    return marcados;
}

bool PossuiContas(const QList<TDocumentoMarcado> &marcados)
{
    return marcados.isEmpty() || marcados.first().TemConta;
}

int TipoEfetivacaoSelecionada(const QList<TDocumentoMarcado> &marcados)
{
    const QString origem = marcados.isEmpty() ? QString() : marcados.first().Tipo;
    bool encontrado = false;
    const TTipoEfetivacao tipo = RetornaTipoEfetivacao(encontrado, origem);
    if (!encontrado)
        throw Exception(QStringLiteral("Não foi possível encontrar o tipo de efetivação para: ") +
                        origem);
    // The number is the form in which SqlParcelasDesdobramento takes the kind.
    return static_cast<int>(tipo);
}
