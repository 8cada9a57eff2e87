// lxstool keygen, sign and verify: the signatures of release media and
// package files.
//   keygen SECRETFILE PUBLICFILE   a new Ed25519 key pair; the secret key file
//                                  is written for its owner alone (mode 0600)
//                                  and never replaces an existing file; the
//                                  public key is printed for the settings file
//   sign DIR|FILE SECRETFILE       writes DIR/MEDIUM.LXSIG or FILE.lxsig
//   verify DIR|FILE [PUBLICFILE]   checks the signature: against PUBLICFILE,
//                                  else the trusted keys of the installation
//                                  LIBRAXIS_HOME names; without either, only
//                                  that the signature matches its own key.
//                                  Names every changed, missing and extra file.
// The secret key is never printed or logged.

#include "security/MediaSignature.h"
#include "app/SignatureSettings.h"
#include "installation/SignatureCheck.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/PathNames.h"
#include "platform/Volumes.h"
#include "tools/Commands.h"
#include "tools/Installation.h"

#include <sodium.h>

#include <cstring>
#include <iostream>

namespace libraxis::tools {
namespace {

// Upper bound of 65536 bytes passed to readWholeFile for the secret key file in sign and for the
// public key file in verify.
constexpr std::size_t keyFileLimit = 64 * 1024;

// Declared ahead because each Command below stores the address of its handler, while the handlers
// use the same Command for usage errors and as the prefix of their messages.
int keygenCommand(const Args& args);
int signCommand(const Args& args);
int verifyCommand(const Args& args);

const Command keygen{"keygen", "SECRETFILE PUBLICFILE",
                     "make an Ed25519 key pair for signing media and packages", keygenCommand};
const Command sign{"sign", "DIR|FILE SECRETFILE",
                   "sign a medium's directory or a package file (writes MEDIUM.LXSIG or FILE.lxsig)", signCommand};
const Command verify{"verify", "DIR|FILE [PUBLICFILE]",
                     "check the signature of a medium or a file and name every changed, missing or extra file",
                     verifyCommand};
// Static objects of one source file are constructed in the order of their definitions, so the
// registrations must stay below the Command objects they take.
const CommandRegistration keygenRegistration{keygen};
const CommandRegistration signRegistration{sign};
const CommandRegistration verifyRegistration{verify};

// Returns the exit status as well as printing, so a handler can report and leave in one return
// statement.
int failed(const Command& command, const std::string& text)
{
    std::cerr << "lxstool " << command.name << ": " << text << '\n';
    return exitFailed;
}

bool present(const std::string& path)
{
    return platform::fileSystem().linkStatus(path).exists();
}

int keygenCommand(const Args& args)
{
    // With one name for both files, the public key written last would replace the secret key
    // written just before it.
    if (args.size() != 2 || args[0].empty() || args[1].empty() || args[0] == args[1])
        return usageError(keygen);
    const std::string& secretFile = args[0];
    const std::string& publicFile = args[1];
    // A key already in use cannot be made again: its file is never replaced.
    if (present(secretFile))
        return failed(keygen, secretFile + " already exists; remove it first if the key is to be replaced");
    const std::optional<KeyPair> pair = generateKeyPair();
    if (!pair)
        return failed(keygen, "the signing library cannot be initialised");
    // Not const, because the buffer is overwritten with zeros after the write. sodium_memzero does
    // this since a compiler may drop a plain memset on memory that is not read again.
    std::string secretText = secretKeyFileText(pair->secretKey);
    const int secretWritten = platform::fileSystem().writeFileWithPermissions(secretFile, secretText, 0600);
    // The wipe comes before the result is examined, so the failure return below also leaves with
    // this buffer cleared.
    sodium_memzero(secretText.data(), secretText.size());
    if (secretWritten != 0)
        return failed(keygen, "the secret key file " + secretFile + " cannot be written: " + std::strerror(secretWritten));
    // The secret key file is already on disk here and stays there if this write fails. A second
    // run with the same names then stops at the check for an existing secret file until that file
    // is removed.
    if (const int written = platform::fileSystem().writeFileAtomically(publicFile, publicKeyFileText(pair->publicKey));
        written != 0)
        return failed(keygen, "the public key file " + publicFile + " cannot be written: " + std::strerror(written));
    std::cout << "public key " << publicKeyText(pair->publicKey) << '\n';
    return exitOk;
}

int signCommand(const Args& args)
{
    if (args.size() != 2 || args[0].empty() || args[1].empty())
        return usageError(sign);
    const std::string& target = args[0];
    const std::string& secretFile = args[1];
    if (!present(target))
        return failed(sign, target + " does not exist");
    // A secret key inside the medium would be signed into it and shipped.
    const std::string canonicalTarget = platform::weaklyCanonical(target);
    // Both paths get the same normalisation because the test below compares one with the other.
    const std::string canonicalSecret = platform::weaklyCanonical(secretFile);
    // Only a medium is a directory that can hold the key file, so the test is skipped when a
    // single file is signed.
    if (signedKindOf(target) == SignedKind::medium && platform::isPathWithin(canonicalSecret, canonicalTarget))
        return failed(sign, "the secret key file " + secretFile + " lies inside " + target +
                                "; keep it outside what is signed");
    std::string text;
    // The result is 0 or an error number that strerror can turn into text.
    if (const int read = platform::readWholeFile(secretFile, text, keyFileLimit); read != 0)
        return failed(sign, "the secret key file " + secretFile + " cannot be read: " + std::strerror(read));
    SecretKey secret{};
    std::string keyError;
    const bool parsed = parseSecretKeyFile(text, secret, keyError);
    // The parsed key now lives in secret, so the text is wiped at once, whether or not parsing
    // succeeded.
    sodium_memzero(text.data(), text.size());
    if (!parsed)
        return failed(sign, secretFile + " is not a secret key file: " + keyError);
    // signTarget reports through its text: empty means signed, anything else is the reason for
    // failure. The key is wiped before that text is looked at, so both outcomes pass the wipe.
    const std::string problem = signTarget(target, secret);
    sodium_memzero(secret.data(), secret.size());
    if (!problem.empty())
        return failed(sign, problem);
    std::cout << "signature " << signatureFilePath(target, signedKindOf(target)) << '\n';
    return exitOk;
}

int verifyCommand(const Args& args)
{
    if (args.empty() || args.size() > 2 || args[0].empty())
        return usageError(verify);
    const std::string& target = args[0];
    if (!present(target))
        return failed(verify, target + " does not exist");

    std::vector<TrustedKey> trusted;
    // Keeps two cases apart that an empty list alone could not: trust was asked for but no key is
    // known, or trust was not asked for at all.
    bool checkTrust = true;
    if (args.size() == 2) {
        std::string text;
        if (const int read = platform::readWholeFile(args[1], text, keyFileLimit); read != 0)
            return failed(verify, "the public key file " + args[1] + " cannot be read: " + std::strerror(read));
        PublicKey key{};
        std::string keyError;
        if (!parsePublicKeyFile(text, key, keyError))
            return failed(verify, args[1] + " is not a public key file: " + keyError);
        // The path as typed becomes the name of this key, which is the only one in the list.
        trusted.push_back({args[1], key});
    } else if (!platform::environmentValue("LIBRAXIS_HOME").value_or("").empty()) {
        // An unset variable and an empty one are treated alike, and both lead to the check without
        // trust. When openInstallation gives nothing, the status it was passed becomes the exit
        // status.
        int status = exitOk;
        const std::unique_ptr<Installation> installation = openInstallation("verify", status);
        if (!installation)
            return status;
        // The installation is destroyed at the end of this branch, before verifyTarget runs; the
        // list of keys is what is carried on.
        trusted = trustedKeysOf(installation->app.settings());
    } else {
        checkTrust = false;
    }

    // A null pointer means that no trust check is wanted, while a pointer to an empty list still
    // asks for one.
    const SignatureReport report = verifyTarget(target, checkTrust ? &trusted : nullptr);
    // In these two states no signer is printed. In the others it is, even if the verdict below is
    // a failure.
    if (report.state != SignatureReport::State::unsigned_ && report.state != SignatureReport::State::damaged)
        std::cout << "signer " << publicKeyText(report.signer) << '\n';
    if (!report.signerName.empty())
        std::cout << "trusted " << report.signerName << '\n';
    // The three lists go to standard output before the verdict, so a failed check still names the
    // files concerned.
    for (const std::string& path : report.changed)
        std::cout << "changed " << path << '\n';
    for (const std::string& path : report.missing)
        std::cout << "missing " << path << '\n';
    for (const std::string& path : report.extra)
        std::cout << "extra " << path << '\n';
    if (!report.valid())
        return failed(verify, target + ": " + report.problem());
    // This note goes to standard error and leaves the exit status at success, so scripts reading
    // standard output see the same lines with or without a trusted key.
    if (!checkTrust)
        std::cerr << "lxstool verify: no key was given to trust; compare the signer with the vendor's public key\n";
    std::cout << "ok\n";
    return exitOk;
}

} // namespace
} // namespace libraxis::tools
