import type { DirectoryEntry } from "@/lib/bridge/types";

type Fetch = () => Promise<DirectoryEntry[] | null>;

// One directory per page, asked for again only when the account changes; a failure counts as nobody.
export class DirectoryCache {
  private entry: { account: string; answer: Promise<DirectoryEntry[]> } | null = null;

  constructor(private readonly fetch: Fetch) {}

  get(account: string): Promise<DirectoryEntry[]> {
    if (this.entry?.account !== account) {
      const answer = this.fetch().then(
        (list) => list ?? [],
        () => [],
      );
      this.entry = { account, answer };
    }
    return this.entry.answer;
  }
}
