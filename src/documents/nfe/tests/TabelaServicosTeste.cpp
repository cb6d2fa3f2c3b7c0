/*
 * Builds, line by line, an INI-style address table in which every service address starts with one
 * base URL. Small helpers each return a list of lines: the services under a prefix, a section
 * repeated for both environments, a section that refers to another one, and the extra
 * consumer-note addresses. The public function trims the base and joins these pieces. Authorities
 * get different path prefixes, so the path of a request tells whose addresses were used. Nothing
 * is kept between calls.
 */
#include "documents/nfe/tests/TabelaServicosTeste.h"

namespace {

// The services of an authority, under its path prefix.
QStringList Servicos(const QString &base)
{
    const struct
    {
        const char *chave;
        const char *caminho;
    } servicos[] = {
        {"NfeStatusServico_4.00", "/ws/NFeStatusServico4"},
        {"NfeAutorizacao_4.00", "/ws/NFeAutorizacao4"},
        {"NfeRetAutorizacao_4.00", "/ws/NFeRetAutorizacao4"},
        {"NfeConsultaProtocolo_4.00", "/ws/NFeConsultaProtocolo4"},
        {"NfeInutilizacao_4.00", "/ws/NFeInutilizacao4"},
        {"NfeConsultaCadastro_4.00", "/ws/CadConsultaCadastro4"},
        {"RecepcaoEvento_1.00", "/ws/NFeRecepcaoEvento4"},
        {"EventoEPEC_1.00", "/ws/RecepcaoEPEC"},
        {"NFeDistribuicaoDFe_1.00", "/ws/NFeDistribuicaoDFe"},
        {"AdministrarCSCNFCe_1.00", "/ws/CscNFCe"},
    };
    QStringList linhas;
    for (const auto &s : servicos)
        linhas << QString::fromLatin1(s.chave) + u'=' + base + QString::fromLatin1(s.caminho);
    return linhas;
}

// The same lines go under both headers, so production (P) and homologation (H) resolve to
// identical addresses; NFe and SP give [NFe_SP_P] and [NFe_SP_H].
QStringList Secoes(const QString &modelo, const QString &uf, const QStringList &chaves)
{
    QStringList linhas;
    for (const char *ambiente : {"P", "H"}) {
        linhas << u'[' + modelo + u'_' + uf + u'_' + QString::fromLatin1(ambiente) + u']';
        linhas << chaves;
    }
    return linhas;
}

// The reference keeps the environment of its own section: NFe, RS and SVRS give [NFe_RS_P] with
// Usar=NFe_SVRS_P, and the H section points to the H one.
QStringList Usar(const QString &modelo, const QString &uf, const QString &destino)
{
    QStringList linhas;
    for (const char *ambiente : {"P", "H"}) {
        const QString a = QString::fromLatin1(ambiente);
        linhas << u'[' + modelo + u'_' + uf + u'_' + a + u']';
        linhas << QStringLiteral("Usar=") + modelo + u'_' + destino + u'_' + a;
    }
    return linhas;
}

// The unversioned and 1.00 keys share qrCode1, while the 3.00 and consultation addresses are
// derived from base.
QStringList EnderecosNFCe(const QString &base, const QString &qrCode1, const QString &qrCode2)
{
    return Servicos(base)
           << QStringLiteral("URL-QRCode=") + qrCode1
           << QStringLiteral("URL-QRCode_1.00=") + qrCode1
           << QStringLiteral("URL-QRCode_2.00=") + qrCode2
           << QStringLiteral("URL-QRCode_3.00=") + base + QStringLiteral("/nfce/qrcode3")
           << QStringLiteral("URL-ConsultaNFCe_2.00=") + base + QStringLiteral("/nfce/consulta")
           << QStringLiteral("URL-ConsultaNFCe_3.00=") + base + QStringLiteral("/nfce/consulta");
}

} // namespace

QStringList TabelaServicosNFeTeste(const QString &urlBase)
{
    QString base = urlBase;
    while (base.endsWith(u'/'))
        base.chop(1);
    QStringList t{QStringLiteral("; tabela de endereços dos testes (serviço simulado)")};
    t << Secoes(QStringLiteral("NFe"), QStringLiteral("SP"), Servicos(base));
    t << Usar(QStringLiteral("NFe"), QStringLiteral("RS"), QStringLiteral("SVRS"));
    t << Usar(QStringLiteral("NFe"), QStringLiteral("MT"), QStringLiteral("SP"));
    t << Secoes(QStringLiteral("NFe"), QStringLiteral("SVRS"),
                Servicos(base + QStringLiteral("/svrs")));
    t << Secoes(QStringLiteral("NFe"), QStringLiteral("AN"),
                Servicos(base + QStringLiteral("/an")));
    t << Secoes(QStringLiteral("NFCe"), QStringLiteral("AN"),
                Servicos(base + QStringLiteral("/an-nfce")));
    t << Secoes(QStringLiteral("NFe"), QStringLiteral("SVC-AN"),
                Servicos(base + QStringLiteral("/svc-an")));
    t << Secoes(QStringLiteral("NFe"), QStringLiteral("SVC-RS"),
                Servicos(base + QStringLiteral("/svc-rs")));
    t << Secoes(QStringLiteral("NFCe"), QStringLiteral("SP"),
                EnderecosNFCe(base, base + QStringLiteral("/nfce/qrcode"),
                              base + QStringLiteral("/nfce/qrcode")));
    // The two QR-code addresses differ here, unlike those of SP, so a lookup under the wrong
    // version key shows in the result.
    const QString rs = base + QStringLiteral("/rs");
    t << Secoes(QStringLiteral("NFCe"), QStringLiteral("RS"),
                EnderecosNFCe(rs, rs + QStringLiteral("/nfce/qrcode?uf=RS"),
                              rs + QStringLiteral("/nfce/qrcode?p=")));
    return t;
}
