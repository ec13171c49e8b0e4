// One fetch of the main layout's chunk, shared by everything that wants it early; a failed fetch is asked again.
let loading: Promise<typeof import("./main-layout")> | null = null;

export function loadMainLayout() {
  loading ??= import("./main-layout").then(
    (m) => {
      performance.mark("zem:layout-loaded");
      return m;
    },
    (err: unknown) => {
      loading = null;
      throw err;
    },
  );
  return loading;
}
