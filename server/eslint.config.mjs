// The server's lint: typescript-eslint's rules that read the types (a promise left floating, a
// cast that changes nothing, an unsafe any), over the sources, the tests and the benchmark.
import tseslint from "typescript-eslint";

export default tseslint.config(
  { ignores: ["dist/**", "node_modules/**", "eslint.config.mjs"] },
  ...tseslint.configs.recommendedTypeChecked,
  {
    languageOptions: {
      parserOptions: { project: "./tsconfig.dev.json", tsconfigRootDir: import.meta.dirname },
    },
    rules: {
      // The compiler's convention for a binding that is there to be left out: a leading underscore.
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
      // An async method may have nothing to wait for: it keeps the interface's promise.
      "@typescript-eslint/require-await": "off",
      // A binding set once after the closures that read it were made.
      "prefer-const": ["error", { ignoreReadBeforeAssign: true }],
      // node:test's describe and it return promises that the runner itself awaits.
      "@typescript-eslint/no-floating-promises": [
        "error",
        { allowForKnownSafeCalls: [{ from: "package", package: "node:test", name: ["describe", "it", "test"] }] },
      ],
    },
  },
);
