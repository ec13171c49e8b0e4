import { api } from "@/lib/bridge/api";
import { DirectoryCache } from "@/lib/discussions/directory";

export const directory = new DirectoryCache(() => api.Directory());
