/*
 * Copies an image file into the image folder under the product's code. The constructor checks the
 * folders and the code, the path methods derive each name afresh from the three strings as they
 * were given, and Salvar copies through a temporary file. The target keeps the source's extension,
 * so 123.jpg and 123.png are two separate files.
 */
#include "products/ServicoSalvarImagemProduto.h"

#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace {

// Folders configured the Windows way ("\\servidor\orvalek", "D:\dados") use this platform's
// separator.
QString CaminhoLocal(const QString &caminho)
{
    // Forward slashes work with Qt on every platform, whereas a backslash is an ordinary character
    // in a name outside Windows. "D:\dados" becomes "D:/dados".
    QString c = caminho;
    c.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return c;
}

} // namespace

TServicoSalvarImagemProduto::TServicoSalvarImagemProduto(const QString &diretorioBase,
                                                         const QString &codigo,
                                                         const QString &arquivoOrigem)
    : diretorioBase_(diretorioBase), codigo_(codigo), arquivoOrigem_(arquivoOrigem)
{
    if (diretorioBase_.isEmpty())
        throw Exception(QStringLiteral("Informe o Diretório Base"));
    if (!QFileInfo(CaminhoLocal(diretorioBase_)).isDir())
        throw Exception(QStringLiteral("O Diretório Base: \"") + diretorioBase_ +
                        QStringLiteral("\" não existe ou não está acessível."));
    if (codigo_.isEmpty())
        throw Exception(QStringLiteral("Informe o Código do produto"));
    const QString imagens = DiretorioImagens();
    // mkdir creates the last level alone, so the "orvalek" folder must already be there.
    if (!QFileInfo(imagens).isDir())
        QDir().mkdir(imagens);
    // Tests the folder again instead of mkdir's result, so one that another workstation created in
    // the meantime is accepted.
    if (!QFileInfo(imagens).isDir())
        throw Exception(QStringLiteral("O Diretório de Imagens: \"") + imagens +
                        QStringLiteral("\" não existe ou não está acessível e não pode ser "
                                       "criado."));
}

QString TServicoSalvarImagemProduto::DiretorioImagens() const
{
    // cleanPath merges doubled separators: the base "D:\dados\" gives "D:/dados/orvalek/imagem".
    return QDir::cleanPath(CaminhoLocal(diretorioBase_ + QStringLiteral("\\orvalek\\imagem")));
}

QString TServicoSalvarImagemProduto::NomeArquivoOrigem() const
{
    return QFileInfo(CaminhoLocal(arquivoOrigem_)).fileName();
}

QString TServicoSalvarImagemProduto::ExtensaoArquivoOrigem() const
{
    const QString nome = NomeArquivoOrigem();
    // The last dot counts and the case is kept: "foto.frente.JPG" gives ".JPG".
    const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
    return ponto < 0 ? QString() : nome.mid(ponto);
}

QString TServicoSalvarImagemProduto::NomeArquivoDestino() const
{
    return codigo_ + ExtensaoArquivoOrigem();
}

QString TServicoSalvarImagemProduto::CaminhoArquivoDestino() const
{
    return DiretorioImagens() + QLatin1Char('/') + NomeArquivoDestino();
}

void TServicoSalvarImagemProduto::Salvar()
{
    if (NomeArquivoOrigem() == NomeArquivoDestino())
        return;
    const QString destino = CaminhoArquivoDestino();
    const QString falha = QStringLiteral("Não foi possível copiar a imagem para ") + destino;

    QFile origem(CaminhoLocal(arquivoOrigem_));
    // The temporary file sits in the target's own folder so that the final rename stays within one
    // file system and need not copy data.
    QTemporaryFile temporario(DiretorioImagens() + QStringLiteral("/.imagem-XXXXXX"));
    if (!origem.open(QIODevice::ReadOnly) || !temporario.open())
        throw Exception(falha);
    // Reads blocks of 65536 bytes; a file of 150000 bytes takes two full blocks and one of 18928.
    // An empty block counts as a failure when the file reports an error, and so does a write
    // shorter than its block.
    while (!origem.atEnd()) {
        const QByteArray bloco = origem.read(1 << 16);
        if (bloco.isEmpty() && origem.error() != QFileDevice::NoError)
            throw Exception(falha);
        if (temporario.write(bloco) != bloco.size())
            throw Exception(falha);
    }
    // Buffered data is forced out here so that a write error, such as a full disk, shows up while
    // the old image is still in place.
    if (!temporario.flush())
        throw Exception(falha);
    // Windows does not normally rename a file that is still open. Closing keeps the temporary file
    // on disk, as its automatic removal happens on destruction.
    temporario.close();
    // Other workstations read the image folder: the stored file is readable by all.
    temporario.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ReadGroup | QFileDevice::ReadOther);
    std::error_code erro;
    // QFile::rename refuses a target that exists, whereas this one replaces it. The error_code
    // form does not throw its own exception for a failed rename, so the user gets the same message
    // as for the other failures.
    std::filesystem::rename(QFile::encodeName(temporario.fileName()).toStdString(),
                            QFile::encodeName(destino).toStdString(), erro);
    if (erro)
        throw Exception(falha);
    // Turned off after the rename has worked. Until then, each throw above destroys the object and
    // takes the unfinished copy with it.
    temporario.setAutoRemove(false);
}
