/*
 * Holds what does not depend on a particular device: the refusal texts, the exception that carries
 * a failure, and two searches over the printer's programmed tables. The searches are built on the
 * virtual Aliquotas and FormasPagamento, so a device that implements those two gets them without
 * further code.
 */
#include "platform/devices/FiscalPrinter.h"

#include <cmath>

QString TextoErroECF(ErroECF erro)
{
    // There is no default label, so a compiler that checks enum switches can warn when a new
    // reason has no text here.
    switch (erro) {
    case ErroECF::Nenhum:
        return QString();
    case ErroECF::CupomNaoAberto:
        return QStringLiteral("Cupom fiscal não está aberto.");
    case ErroECF::DocumentoAberto:
        return QStringLiteral("Existe um documento aberto na impressora.");
    case ErroECF::ReducaoZEmitida:
        return QStringLiteral("Redução Z já emitida. Movimento do dia encerrado.");
    case ErroECF::ReducaoZPendente:
        return QStringLiteral("Redução Z pendente. Emita a Redução Z do dia anterior.");
    case ErroECF::FimPapel:
        return QStringLiteral("Fim de papel.");
    case ErroECF::ItemInexistente:
        return QStringLiteral("Item inexistente no cupom.");
    case ErroECF::ItemJaCancelado:
        return QStringLiteral("Item já cancelado.");
    case ErroECF::CupomEmPagamento:
        return QStringLiteral("Cupom já subtotalizado: não aceita itens.");
    case ErroECF::CupomNaoSubtotalizado:
        return QStringLiteral("Cupom não subtotalizado.");
    case ErroECF::CupomSemItens:
        return QStringLiteral("Cupom sem itens vendidos.");
    case ErroECF::PagamentoInsuficiente:
        return QStringLiteral("Pagamento insuficiente para fechar o cupom.");
    case ErroECF::PagamentoCompleto:
        return QStringLiteral("Cupom já totalmente pago.");
    case ErroECF::CancelamentoNaoPermitido:
        return QStringLiteral("Cancelamento não permitido.");
    case ErroECF::AliquotaVazia:
        return QStringLiteral("Aliquota de ICMS não pode ser vazia.");
    case ErroECF::AliquotaNaoProgramada:
        return QStringLiteral("Alíquota não programada.");
    case ErroECF::AliquotasLotadas:
        return QStringLiteral("Alíquotas lotadas.");
    case ErroECF::AliquotaJaProgramada:
        return QStringLiteral("Alíquota já programada.");
    case ErroECF::ProgramacaoAposReducaoZ:
        return QStringLiteral("Programação permitida somente após a Redução Z.");
    case ErroECF::FormaPagamentoNaoProgramada:
        return QStringLiteral("Forma de pagamento não programada.");
    case ErroECF::FormaPagamentoJaProgramada:
        return QStringLiteral("Forma de pagamento já programada.");
    case ErroECF::FormasPagamentoLotadas:
        return QStringLiteral("Formas de pagamento lotadas.");
    case ErroECF::VinculadoNaoPermitido:
        return QStringLiteral("Comprovante vinculado não permitido.");
    case ErroECF::RelatorioNaoAberto:
        return QStringLiteral("Documento não fiscal não está aberto.");
    case ErroECF::ParametroInvalido:
        return QStringLiteral("Parâmetro inválido.");
    case ErroECF::ValorInvalido:
        return QStringLiteral("Valor inválido.");
    case ErroECF::PortaFechada:
        return QStringLiteral("Porta de comunicação fechada.");
    case ErroECF::ImpressoraDesligada:
        return QStringLiteral("Impressora desligada ou desconectada.");
    case ErroECF::RespostaNak:
        return QStringLiteral("A impressora não reconheceu o comando (NAK).");
    case ErroECF::ErroArquivo:
        return QStringLiteral("Erro ao gravar o arquivo.");
    case ErroECF::SemDados:
        return QStringLiteral("Não há dados no período.");
    }
    // Reached by a number cast to ErroECF that matches no enumerator, as can happen with an St3
    // value; the text is then empty, as for Nenhum.
    return QString();
}

// The status is stored by value, so a handler still sees the bytes of the failed command after
// later commands have changed the device's own.
EFiscalPrinter::EFiscalPrinter(const QString &message, int retorno, const StatusECF &status)
    : Exception(message), retorno_(retorno), status_(status)
{
}

QString EFiscalPrinter::ClassName() const
{
    return QStringLiteral("EFiscalPrinter");
}

FiscalPrinter::~FiscalPrinter() = default;

// Asks the printer for its table at each call, so a newly programmed rate is found at once. A
// refusal gives the same empty result as no match; the caller cannot tell them apart from the
// return value.
std::optional<AliquotaECF> FiscalPrinter::AchaICMSAliquota(double valor, QChar tipo)
{
    QList<AliquotaECF> aliquotas;
    if (Aliquotas(aliquotas) != RetornoECF::Ok)
        return std::nullopt;
    for (const AliquotaECF &a : aliquotas) {
        // Doubles are compared within half a hundredth: 18.004 finds 18.00, while 18.01 does not.
        // The type asked for is upper-cased but the table's is not, so 't' finds 'T' as long as
        // devices report capitals. With ' ' the first rate of that value wins, even an 'S' one
        // listed before a 'T'.
        if (std::fabs(a.Valor - valor) < 0.005 &&
            (tipo == QLatin1Char(' ') || tipo.toUpper() == a.Tipo))
            return a;
    }
    return std::nullopt;
}

// Like the rate search, it reads the table afresh and returns a copy of the first match in the
// printer's order, or nothing when the printer refuses.
std::optional<FormaPagamentoECF> FiscalPrinter::AchaFPGDescricao(const QString &descricao)
{
    QList<FormaPagamentoECF> formas;
    if (FormasPagamento(formas) != RetornoECF::Ok)
        return std::nullopt;
    const QString procurada = descricao.trimmed();
    for (const FormaPagamentoECF &f : formas) {
        // Blanks are trimmed on both sides, so " dinheiro " finds "Dinheiro". Accents still count:
        // "Cartao" does not find "Cartão". A blank description matches an entry whose own
        // description is blank.
        if (f.Descricao.trimmed().compare(procurada, Qt::CaseInsensitive) == 0)
            return f;
    }
    return std::nullopt;
}
