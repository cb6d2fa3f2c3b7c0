#pragma once

// Access keys, checks of the national register codes, the XML-Signature template and the
// municipality lookup of the electronic documents. Stateless except the shared IBGE lookup.

#include <QDateTime>
#include <QString>
#include <cstdint>

// Line end of the documents' logs and messages.
inline const QString kCrLfDFe = QStringLiteral("\r\n");

enum class TSSLDgst : std::uint8_t {
    dgstMD2,
    dgstMD4,
    dgstMD5,
    dgstRMD160,
    dgstSHA,
    dgstSHA1,
    dgstSHA256,
    dgstSHA512
};
enum class TSSLC14NMode : std::uint8_t { cmC14N_1_0, cmC14N_EXCLUSIVE };

// Access key --------------------------------------------------------------------------------------

// The 44-digit key. codigo -1 counts as 0 and 0 is drawn by GerarCodigoNumerico; digitoExtra -1
// gives an 8-digit code, otherwise the digit followed by a 7-digit code. The year and month are
// those of dataEmissao in the state's local time.
QString MontarChaveAcesso(int cUF, const QString &cnpj, int serie, const QDateTime &dataEmissao,
                          qint64 numero, int tipoEmissao, int codigo, int modelo,
                          int digitoExtra = -1);
bool CalcularDigitoChave(int &digito, const QString &chave43);
bool VerificarChaveAcesso(const QString &chave);
QString RemoverPrefixoChave(const QString &texto);
// Only the ASCII letters and digits of the text, letters in upper case (a CNPJ or CPF typed
// with its punctuation).
QString LetrasEDigitosMaiusculos(const QString &texto);
QString ObterModeloDaChave(const QString &chave);
int ObterCodigoUFDaChave(const QString &chave);
int ObterSerieDaChave(const QString &chave);
int ObterCodigoNumericoDaChave(const QString &chave);
int ObterTipoEmissaoDaChave(const QString &chave);
int ObterDigitoDaChave(const QString &chave);
QString ObterCNPJCPFDaChave(const QString &chave);
QString AgruparChaveEmBlocos(const QString &chave);
QString MascararNumeroDocumento(const QString &numero);
// A random code of n digits (system generator) that CodigoNumericoPermitido accepts.
int GerarCodigoNumerico(qint64 numero, int digitos = 8);
bool CodigoNumericoPermitido(qint64 codigo, qint64 numero, int digitos = 8);
// Modulo-11 digit over character codes minus 48, multipliers from inicio to fim from the right.
int DigitoModulo11DFe(const QString &texto, int inicio = 2, int fim = 9);

// Checks ------------------------------------------------------------------------------------------

bool VerificarCodigoUF(int codigo);
bool VerificarSiglaUF(const QString &sigla);
bool VerificarAnoMes(const QString &aamm);
bool VerificarCodigoMunicipio(int codigo);
// 0 when the check digit matches, 1 for a code accepted without check digit, -1 otherwise.
int VerificarCodigoPais(int codigo);
bool VerificarCNPJDFe(const QString &cnpj);
bool VerificarCPFDFe(const QString &cpf);
bool VerificarIEDFe(const QString &ie, const QString &uf);
bool VerificarInscricaoSUFRAMA(const QString &inscricao);
bool VerificarNumeroDrawback(const QString &numero);
bool VerificarNumeroRE(const QString &numero);
bool VerificarNumeroRECOPI(const QString &numero);
bool VerificarCodigoNVE(const QString &codigo);
bool VerificarItemListaServico(const QString &numero);
bool VerificarModeloNFReferenciada(int modelo, double versaoLayout);
QString FormatarNumeroEndereco(bool preencher, const QString &numero);
bool PossuiAssinaturaXml(const QString &xml);

// Signature support ------------------------------------------------------------------------------

QString MontarModeloAssinatura(const QString &uri, bool incluirCertificado,
                               const QString &idSignature = QString(),
                               TSSLDgst digest = TSSLDgst::dgstSHA1,
                               const QString &idSignatureValue = QString(),
                               TSSLC14NMode c14n = TSSLC14NMode::cmC14N_1_0);
// The value of attribute nomeAtributo ("Id" when empty) from the first tag when given; raises
// EFisDFeException on an unterminated value.
QString ObterIdParaURI(const QString &xml, const QString &tag = QString(),
                       const QString &nomeAtributo = QString());
QString ExtrairGrupoComNamespace(const QString &xml, const QString &tag,
                                 const QString &namespaceURI);
QString ObterHashCSRT(const QString &csrt, const QString &chave);

// Municipalities ---------------------------------------------------------------------------------

// Name and state of an IBGE municipality code; empty texts when unknown. With levantarErro a
// failure of the lookup raises EFisDFeException; otherwise it is swallowed. pasta is the cache
// folder ("VUVeVADE.txt"), relative to the program folder when not absolute.
void ObterMunicipioPorCodigoIBGE(int codigo, QString &municipio, const QString &pasta,
                                 bool levantarErro, QString &uf);
int ObterCodigoIBGEPorMunicipio(const QString &municipio, const QString &uf, const QString &pasta);
